#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"

#include <QSqlDatabase>
#include <QString>

namespace Connections {

// Opens (or reuses, when already open) the named Qt connection for a connection string, with
// the driver that its data source names. A SQLite connection whose file is no longer the one
// it opened (replaced, removed) is opened afresh, so old contents are never served. Throws
// EDatabaseError with the driver's text, never the password or the string itself.
QSqlDatabase Connect(const QString& connectionName, const QString& connectionString);

// Lets the named connection go and opens it afresh, whatever state the old one was left in.
QSqlDatabase Reconnect(const QString& connectionName, const QString& connectionString);

// Runs step on the named connection. When it fails with an EDatabaseError because the
// connection had ended, the connection is opened again once and the step runs on it. A
// step whose work may already have reached the server must not be run again: it says so by
// throwing something other than EDatabaseError, which passes through untouched.
template <class Step>
auto RunReconnectingOnce(const QString& connectionName, const QString& connectionString, Step&& step)
{
    {
        QSqlDatabase db = Connect(connectionName, connectionString);
        try {
            return step(db);
        } catch (const EDatabaseError& error) {
            if (!Ended(db, error.Code()))
                throw;
        }
    }
    QSqlDatabase db = Reconnect(connectionName, connectionString);
    return step(db);
}

} // namespace Connections
