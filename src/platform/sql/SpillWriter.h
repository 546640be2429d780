#pragma once

#include "platform/sql/SpillFile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Writes blocks of bytes to a spill file on a thread of its own, in the order they were
// queued, so that the thread that fills them never waits for the disk. The queuing thread
// takes each write's outcome back, and until then leaves the bytes where they are: they are
// still being read.
class SpillWriter {
public:
    explicit SpillWriter(SpillFile& file) : file_(file) { }
    SpillWriter(const SpillWriter&) = delete;
    SpillWriter& operator=(const SpillWriter&) = delete;
    ~SpillWriter();

    struct Done {
        size_t block;
        std::exception_ptr error; // empty when the disk holds the bytes
    };

    void Queue(size_t block, std::uint64_t offset, const char* bytes, size_t size);
    // Writes queued whose outcome has not been taken yet.
    size_t Pending() const { return pending_; }
    // The writes finished since the last call; waiting, at least one while any is pending.
    std::vector<Done> Take(bool wait);
    // Forgets the writes not yet begun and waits for the one under way; none has an outcome.
    void Cancel();

private:
    struct Job {
        size_t block;
        std::uint64_t offset;
        const char* bytes;
        size_t size;
    };
    void Run();

    SpillFile& file_;
    size_t pending_ = 0; // the queuing thread's own
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_; // started by the first write
};
