#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>

// The named Qt connections that queries keep open: their limits, whether one still reaches
// what it was opened on, and letting one go.
namespace Connections {

// How long a connection attempt, and a wait for a lock that another session holds, may take
// before the command gives up with an error. Through ODBC the lock limit is the driver's
// query timeout, the only limit ODBC has, so it bounds each statement's run as a whole.
struct Limits {
    std::chrono::seconds connect {5};
    std::chrono::seconds lockWait {5};
};
void SetLimits(const Limits& limits);
const Limits& CurrentLimits();

// When a wait for another session's lock that begins now must give up. The steps of one
// command (the statements of Enter, F5's reads) share one deadline, which the command's
// first wait starts: the window waits the limit at most in all, as the message says. Outside
// a command (a load's thread) each wait has the whole limit.
std::chrono::steady_clock::time_point LockWaitDeadline();

// Notes which file a SQLite connection opened, so that a file put in its place is noticed.
void RememberFile(const QString& connectionName, const QByteArray& path);

// Whether the named connection is open and still reaches what it was opened on; one that
// no longer does is let go.
bool Reusable(const QString& connectionName);

// Closes and forgets the named connection; the next connect starts a new one.
void Disconnect(const QString& connectionName);

// Runs release just before the named connection closes, whoever closes it, then forgets it:
// what a backend keeps on a connection (a prepared statement) must go first, or the driver
// cannot close it. A later call for the same name replaces the earlier one.
void BeforeClose(const QString& connectionName, std::function<void()> release);

// Whether the server dropped the connection (a restart, a network cut), as the driver sees it.
bool Dropped(const QSqlDatabase& db);

// Whether an error with these codes (a driver's codes, blank-separated) ended the connection:
// a connection failure (SQLSTATE class 08), or PostgreSQL's session ended by a shutdown
// (57P01, 57P02), which psqlODBC passes on without its connection-dead attribute saying so.
bool Ended(const QSqlDatabase& db, const QString& codes);

} // namespace Connections
