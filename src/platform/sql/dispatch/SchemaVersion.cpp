#include "platform/sql/dispatch/SchemaVersion.h"

#include "platform/sql/NativeHandles.h"
#include "platform/sql/sqlite/SqlitePrepared.h"

namespace Connections {

std::optional<qint64> SchemaVersion(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return std::nullopt;
    // Asked on every structure command: kept prepared, it costs a step.
    const SqlitePrepared::Lease pragma = SqlitePrepared::Take(
        db.connectionName(), NativeHandles::SqliteHandle(db), QStringLiteral("pragma schema_version"));
    if (!pragma.get() || sqlite3_step(pragma.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(pragma.get(), 0);
}

} // namespace Connections
