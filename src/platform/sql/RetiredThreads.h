#pragma once

#include <functional>
#include <thread>

// Threads whose owner has gone. Each ends by itself once the call it is in returns (a stopped
// run, a cancelled statement), so the window never waits for it; the program waits for the
// last ones before it ends, so that no thread is inside a driver that is being unloaded.
namespace RetiredThreads {

// ended tells, from any thread, whether the thread is done with everything it uses.
void Add(std::thread thread, std::function<bool()> ended);

} // namespace RetiredThreads
