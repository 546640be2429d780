#include "platform/RowSource.h"

#include "platform/Exceptions.h"

#include <limits>

namespace RowSources {

int ClampWidth(int width)
{
    constexpr int MaxDefaultWidth = 64;
    return std::clamp(width, 1, MaxDefaultWidth);
}

} // namespace RowSources

std::unique_ptr<RowSource> RowSource::Run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return RowSources::RunSqlite(db, sql, values);
    if (driver == QLatin1String("QPSQL"))
        return RowSources::RunPostgres(db, sql, values);
    if (driver == QLatin1String("QODBC"))
        return RowSources::RunOdbc(db, sql, values);
    throw EDatabaseError(QStringLiteral("The %1 database driver is not supported").arg(driver));
}

QString RowSource::Placeholder(const QSqlDatabase& db, int index)
{
    return db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("$%1").arg(index + 1) : QStringLiteral("?");
}

void RowSource::FetchAll(RecordBuffer& buffer)
{
    while (Fetch(buffer, std::numeric_limits<qsizetype>::max())) {
    }
}
