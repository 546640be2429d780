/*
 * Passes blocks from the queuing thread to a writing thread and their outcomes back, through jobs_
 * and done_, both guarded by one mutex. One condition variable signals both directions, so each
 * waiter tests its own condition. pending_ belongs to the queuing thread and counts a write until
 * Take returns its outcome or Cancel forgets it.
 */
#include "platform/sql/SpillWriter.h"

#include "platform/sql/BackgroundWork.h"

SpillWriter::~SpillWriter()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        // Writes not yet begun are dropped; the join below still waits for one under way.
        jobs_.clear();
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SpillWriter::Queue(size_t block, std::uint64_t offset, const char* bytes, size_t size)
{
    if (!thread_.joinable())
        thread_ = std::thread(&SpillWriter::Run, this);
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({block, offset, bytes, size});
    }
    ++pending_;
    changed_.notify_all();
}

std::vector<SpillWriter::Done> SpillWriter::Take(bool wait)
{
    std::unique_lock lock(mutex_);
    if (wait && pending_ > 0)
        changed_.wait(lock, [this] { return !done_.empty(); });
    std::vector<Done> done;
    done.swap(done_);
    pending_ -= done.size();
    return done;
}

void SpillWriter::Cancel()
{
    std::unique_lock lock(mutex_);
    jobs_.clear();
    changed_.wait(lock, [this] { return !writing_; });
    done_.clear();
    pending_ = 0;
}

void SpillWriter::Run()
{
    BackgroundWork::YieldToTheWindow();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_)
            return;
        const Job job = jobs_.front();
        jobs_.pop_front();
        writing_ = true;
        // Unlocked during the write, so Queue need not wait for the disk; writing_ tells Cancel
        // the bytes are still being read.
        lock.unlock();
        Done done {job.block, {}};
        try {
            file_.Write(job.offset, job.bytes, job.size);
        } catch (...) {
            // An exception leaving the thread would end the program, so Take hands it over
            // instead.
            done.error = std::current_exception();
        }
        lock.lock();
        writing_ = false;
        done_.push_back(std::move(done));
        changed_.notify_all();
    }
}
