/*
 * Keeps running threads in one process-wide list and joins them: finished ones whenever another is
 * added, the rest when the static list is destroyed at program exit.
 */
#include "platform/sql/RetiredThreads.h"

#include <mutex>
#include <vector>

namespace RetiredThreads {

namespace {

class Retired {
public:
    static Retired& Instance()
    {
        static Retired retired;
        return retired;
    }
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;
    ~Retired()
    {
        for (Thread& t : threads_)
            t.thread.join();
    }

    void Keep(std::thread thread, std::function<bool()> ended)
    {
        const std::lock_guard lock(mutex_);
        // Each ended runs under the mutex, so it must not call Add.
        std::erase_if(threads_, [](Thread& t) {
            if (!t.ended())
                return false;
            // Joined before it is erased, because destroying or overwriting a joinable std::thread
            // terminates the program.
            t.thread.join();
            return true;
        });
        threads_.push_back({std::move(thread), std::move(ended)});
    }

private:
    Retired() = default;
    struct Thread {
        std::thread thread;
        std::function<bool()> ended;
    };

    std::mutex mutex_;
    std::vector<Thread> threads_;
};

} // namespace

void Add(std::thread thread, std::function<bool()> ended)
{
    Retired::Instance().Keep(std::move(thread), std::move(ended));
}

} // namespace RetiredThreads
