#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/odbc/OdbcLink.h"

#include <QSqlDatabase>
#include <QString>
#include <mutex>
#include <sql.h>

// Connections of a load's or a count's own, made, used and ended on a thread of their own. The
// driver's connection stays free for the edits made meanwhile: psqlODBC serves one statement
// of a connection at a time, so an edit on the driver's connection would wait for the whole
// result.
namespace OdbcReads {

// How the driver's connection logged in, taken on the window's thread. The connection's query
// timeout bounds the window's waits on a lock; a run on another thread has none: its wait
// keeps nobody waiting, and a stop cancels it.
struct Login {
    QString connectionString;
    SQLULEN loginTimeout = 0;
    bool postgres = false;
    bool sqlite = false;
};
Login LoginOf(const QSqlDatabase& db, const OdbcLink& link);

// An error on another thread, in the driver's words; the window's thread masks the password in
// it when it reports it.
EDatabaseError RawError(const QString& text, const QString& codes);

// Held around every login to a driver, on any thread: psqlODBC sets the C library's locale
// while it logs in, and two logins at once (a load's and its count's) would change it under
// each other.
std::mutex& LoginLock();

class ThreadConnection {
public:
    explicit ThreadConnection(const Login& login);
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;
    ~ThreadConnection();
    SQLHDBC Handle() const { return connection_; }
    // The link of this connection, its errors raw.
    OdbcLink Link(const Login& login) const { return {connection_, login.postgres, login.sqlite, RawError}; }

private:
    static void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

} // namespace OdbcReads
