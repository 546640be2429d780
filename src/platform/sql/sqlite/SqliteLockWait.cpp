#include "platform/sql/sqlite/SqliteLockWait.h"

#include "platform/sql/Connections.h"

#include <sqlite3.h>
#include <thread>

namespace SqliteReads {

namespace {

// A thread runs one statement at a time, so one wait at a time.
thread_local std::chrono::steady_clock::time_point waitDeadline;

int NapWithinCommand(void*, int naps)
{
    return NapUntilDeadline(naps);
}

} // namespace

int NapUntilDeadline(int naps, const std::function<bool()>& stopped)
{
    if (naps == 0)
        waitDeadline = Connections::LockWaitDeadline();
    const auto left = waitDeadline - std::chrono::steady_clock::now();
    if (left <= left.zero() || (stopped && stopped()))
        return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(LockNap, left));
    return 1;
}

void WaitWithinCommand(sqlite3* handle)
{
    sqlite3_busy_handler(handle, &NapWithinCommand, nullptr);
}

} // namespace SqliteReads
