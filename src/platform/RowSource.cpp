/*
 * Picks the backend for a statement by the connection's Qt driver name, handing the same arguments
 * to the SQLite, PostgreSQL or ODBC factory. Any other driver name ends in an exception, so
 * callers get a source or an error, not a null pointer.
 */
#include "platform/RowSource.h"

#include "platform/Exceptions.h"

#include <limits>

namespace RowSources {

int ClampWidth(int width)
{
    constexpr int MaxDefaultWidth = 64;
    // A declared size of 200 gives 64, and 0 gives 1, so no column comes out without width.
    return std::clamp(width, 1, MaxDefaultWidth);
}

} // namespace RowSources

namespace {

template <class Sqlite, class Postgres, class Odbc>
std::unique_ptr<RowSource> ByDriver(const QSqlDatabase& db, Sqlite sqlite, Postgres postgres, Odbc odbc)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return sqlite();
    if (driver == QLatin1String("QPSQL"))
        return postgres();
    if (driver == QLatin1String("QODBC"))
        return odbc();
    throw EDatabaseError(QStringLiteral("The %1 database driver is not supported").arg(driver));
}

} // namespace

std::unique_ptr<RowSource> RowSource::Run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return ByDriver(
        db, [&] { return RowSources::RunSqlite(db, sql, values); },
        [&] { return RowSources::RunPostgres(db, sql, values); }, [&] { return RowSources::RunOdbc(db, sql, values); });
}

std::unique_ptr<RowSource> RowSource::Stream(QSqlDatabase& db, const QString& sql)
{
    return ByDriver(
        db, [&] { return RowSources::StreamSqlite(db, sql); }, [&] { return RowSources::StreamPostgres(db, sql); },
        [&] { return RowSources::StreamOdbc(db, sql); });
}

QString RowSource::Placeholder(const QSqlDatabase& db, int index)
{
    // PostgreSQL numbers its placeholders from one, so index 0 becomes $1.
    return db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("$%1").arg(index + 1) : QStringLiteral("?");
}

void RowSource::FetchAll(RecordBuffer& buffer)
{
    // Fetch appends the rows itself; true just means that it must be asked again.
    while (Fetch(buffer, std::numeric_limits<qsizetype>::max())) {
    }
}
