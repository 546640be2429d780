#pragma once

#include <chrono>
#include <functional>

struct sqlite3;

namespace SqliteReads {

// How long one nap of a wait for another session's lock lasts: a lock that comes free keeps
// the wait no longer than this, and a stop is heard within it.
constexpr std::chrono::milliseconds LockNap(5);

// A busy handler's step: naps once and says to try again (1), or says to give up (0) once
// the wait's deadline has passed or stopped says so. A wait begins with naps 0 and takes its
// deadline from the command that runs it.
int NapUntilDeadline(int naps, const std::function<bool()>& stopped = {});

// The handle waits for locks in naps until the running command's deadline, in place of
// SQLite's busy timeout, which gives each statement the whole limit anew.
void WaitWithinCommand(sqlite3* handle);

} // namespace SqliteReads
