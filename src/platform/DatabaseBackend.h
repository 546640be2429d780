#pragma once

#include "platform/Exceptions.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>

struct sqlite3;
struct pg_conn;

// Picks and opens the Qt SQL driver that a connection string's data source names.
namespace DatabaseBackend {

enum class Kind { SQLite, PostgreSQL, ODBC };

struct Target {
    Kind kind;
    QString location; // file path, URL or data source name, as given
};

// Throws EDatabaseError for a data source that cannot be used safely.
Target Choose(const QString& dataSource);

// How long a connection attempt, and a wait for a lock that another session holds, may take
// before the command gives up with an error. Through ODBC the lock limit is the driver's
// query timeout, the only limit ODBC has, so it bounds each statement's run as a whole.
struct Limits {
    std::chrono::seconds connect{5};
    std::chrono::seconds lockWait{5};
};
void SetLimits(const Limits& limits);
const Limits& CurrentLimits();

// Opens (or reuses, when already open) the named Qt connection for a connection string. A
// SQLite connection whose file is no longer the one it opened (replaced, removed) is opened
// afresh, so old contents are never served. Throws EDatabaseError with the driver's text,
// never the password or the string itself.
QSqlDatabase Connect(const QString& connectionName, const QString& connectionString);

// Closes and forgets the named connection; the next Connect starts a new one.
void Disconnect(const QString& connectionName);

// Whether the server dropped the connection (a restart, a network cut).
bool Dropped(const QSqlDatabase& db);

// Runs step on the named connection. When it fails because the server had dropped the
// connection, the connection is opened again once and the step runs on it: a read is simply
// repeated, and a write is safe to repeat because it matches the row's original values.
template <class Step>
auto Run(const QString& connectionName, const QString& connectionString, Step&& step)
{
    {
        QSqlDatabase db = Connect(connectionName, connectionString);
        try {
            return step(db);
        } catch (const EDatabaseError&) {
            if (!Dropped(db))
                throw;
        }
    }
    Disconnect(connectionName);
    QSqlDatabase db = Connect(connectionName, connectionString);
    return step(db);
}

// The driver's own words for an error of that connection, with its password masked; never
// empty, and naming the lock that was waited for when the wait hit its limit.
QString ErrorText(const QSqlError& error, const QSqlDatabase& db);

// The same for an error of SQLite's own API on that connection's handle.
QString SqliteErrorText(sqlite3* handle);

// Replaces each occurrence of the password that stands as a whole, not inside a longer
// word, so that a short or common-word password leaves the message readable.
QString MaskPassword(const QString& text, const QString& password);

// The same for a driver's message and its code (a SQLSTATE, or SQLite's result code) that
// came from the driver's own interface.
QString ErrorText(const QString& text, const QString& code, const QSqlDatabase& db);

// How the database reads a name written without quotes.
enum class Folding { Lower, Upper, IgnoreCase, Exact };
Folding UnquotedNameFolding(const QSqlDatabase& db);

// Whether an insert or update can hand back the row as stored ("returning").
bool SupportsReturning(const QSqlDatabase& db);
// Where that cannot be, the condition that finds the row just inserted on this connection
// whatever its key; empty when there is none.
QString InsertedRowCondition(const QSqlDatabase& db);

// The driver's own connection under an open QSQLITE, QPSQL or QODBC one (an ODBC HDBC).
sqlite3* SqliteHandle(const QSqlDatabase& db);
pg_conn* PostgresHandle(const QSqlDatabase& db);
void* OdbcHandle(const QSqlDatabase& db);

} // namespace DatabaseBackend
