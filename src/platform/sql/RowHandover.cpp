#include "platform/sql/RowHandover.h"

namespace {

// Handed-over rows the window has not yet taken before the load's thread waits: the load
// holds little more of the result than the database does.
constexpr size_t HandoversAhead = 16;

} // namespace

std::unique_ptr<RecordBuffer> RowHandover::EmptyRows(int columns)
{
    std::unique_ptr<RecordBuffer> rows;
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            rows = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!rows)
        rows = std::make_unique<RecordBuffer>();
    rows->Reset(columns);
    return rows;
}

bool RowHandover::Deliver(std::unique_ptr<RecordBuffer> rows, qint64 changes)
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || ready_.size() < HandoversAhead; });
        if (stopped_)
            return false;
        ready_.push_back({std::move(rows), changes});
    }
    // Told once the lock is free: a woken window would otherwise wait for this thread, which
    // yields the processor to everything else, to let go of it.
    changed_.notify_all();
    return true;
}

bool RowHandover::Pump(RowSource& source, qsizetype batchRows, const std::function<qint64()>& seen)
{
    const std::function<qint64()> changes = seen ? seen : [&] { return qint64(source.ChangedWhileRead()); };
    const int columns = int(source.Columns().size());
    for (bool more = true; more;) {
        std::unique_ptr<RecordBuffer> rows = EmptyRows(columns);
        try {
            more = source.Fetch(*rows, batchRows);
        } catch (const EDatabaseError&) {
            // The whole rows read before the error are kept, as any load that fails keeps them.
            Deliver(std::move(rows), changes());
            throw;
        }
        if (!Deliver(std::move(rows), changes()))
            return false;
    }
    const std::lock_guard lock(mutex_);
    affected_ = source.AffectedRows();
    return true;
}

void RowHandover::SetCancel(std::function<void()> cancel)
{
    const std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
}

bool RowHandover::Stopped() const
{
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void RowHandover::End(std::optional<EDatabaseError> error)
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

RowHandover::Batch RowHandover::Take(std::chrono::milliseconds wait)
{
    Batch batch;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return ended_ || !ready_.empty(); });
        if (ready_.empty())
            return {};
        batch = std::move(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
    return batch;
}

void RowHandover::Recycle(std::unique_ptr<RecordBuffer> rows)
{
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(rows));
}

bool RowHandover::Drained() const
{
    const std::lock_guard lock(mutex_);
    return ended_ && ready_.empty();
}

std::optional<EDatabaseError> RowHandover::Error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

qint64 RowHandover::AffectedRows() const
{
    const std::lock_guard lock(mutex_);
    return affected_;
}

void RowHandover::Stop()
{
    std::unique_lock lock(mutex_);
    stopped_ = true;
    if (cancel_)
        cancel_();
    ready_.clear();
    spare_.clear();
    lock.unlock();
    changed_.notify_all();
}

bool RowHandover::Ended() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}
