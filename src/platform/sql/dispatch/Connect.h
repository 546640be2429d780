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

// Runs step on the named connection. When it fails because the connection had ended, the
// connection is opened again once and the step runs on it: a read is simply repeated, and a
// write is safe to repeat because it matches the row's original values.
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
    Disconnect(connectionName);
    QSqlDatabase db = Connect(connectionName, connectionString);
    return step(db);
}

} // namespace Connections
