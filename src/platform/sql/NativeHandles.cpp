/*
 * Reads the native connection handle out of the QVariant that a Qt SQL driver returns.
 */
#include "platform/sql/NativeHandles.h"

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sql.h>

namespace NativeHandles {

namespace {

template <class Handle>
Handle DriverHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The variant's data is the handle itself, so Handle must be the exact type the driver stored:
    // the cast checks nothing. An invalid variant gives null.
    return handle.isValid() ? *static_cast<const Handle*>(handle.constData()) : Handle {};
}

} // namespace

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    return DriverHandle<sqlite3*>(db);
}

pg_conn* PostgresHandle(const QSqlDatabase& db)
{
    return DriverHandle<PGconn*>(db);
}

void* OdbcHandle(const QSqlDatabase& db)
{
    return DriverHandle<SQLHDBC>(db);
}

} // namespace NativeHandles
