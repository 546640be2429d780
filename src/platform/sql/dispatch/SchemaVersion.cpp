#include "platform/sql/dispatch/SchemaVersion.h"

#include "platform/sql/NativeHandles.h"
#include "platform/sql/sqlite/SqliteStatement.h"

namespace Connections {

std::optional<qint64> SchemaVersion(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return std::nullopt;
    try {
        bool ok = false;
        const qint64 version =
            SqliteReads::FirstValue(NativeHandles::SqliteHandle(db), "pragma schema_version").toLongLong(&ok);
        return ok ? std::optional<qint64>(version) : std::nullopt;
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

} // namespace Connections
