/*
 * Sends each call to the SQLite, PostgreSQL or ODBC implementation, chosen by the connection's Qt
 * driver name. Execute, Stream and Count each give ByDriver three lambdas, of which only the
 * matching one runs. A driver name outside the three throws EDatabaseError before any statement is
 * run.
 */
#include "platform/sql/dispatch/RowSources.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/odbc/OdbcRowSource.h"
#include "platform/sql/postgres/PostgresRowSource.h"
#include "platform/sql/sqlite/SqliteRowSource.h"

#include <QCoreApplication>

namespace RowSources {

namespace {

// The return type is deduced from the three calls, so they must all return exactly the same type;
// a pointer to a backend's own derived class would not compile.
template <class Sqlite, class Postgres, class Odbc>
auto ByDriver(const QSqlDatabase& db, Sqlite sqlite, Postgres postgres, Odbc odbc)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return sqlite();
    if (driver == QLatin1String("QPSQL"))
        return postgres();
    if (driver == QLatin1String("QODBC"))
        return odbc();
    throw EDatabaseError(QCoreApplication::translate("Sql", "The %1 database driver is not supported").arg(driver));
}

} // namespace

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return ByDriver(
        db, [&] { return SqliteRows::Execute(db, sql, values); },
        [&] { return PostgresRows::Execute(db, sql, values); }, [&] { return OdbcRows::Execute(db, sql, values); });
}

std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    return ByDriver(
        db, [&] { return SqliteRows::Stream(db, sql); }, [&] { return PostgresRows::Stream(db, sql); },
        [&] { return OdbcRows::Stream(db, sql); });
}

// A null from the backend passes through unchanged, as OdbcRows::Count gives for drivers other
// than psqlODBC, so test the pointer before use.
std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql)
{
    return ByDriver(
        db, [&] { return SqliteRows::Count(db, sql); }, [&] { return PostgresRows::Count(db, sql); },
        [&] { return OdbcRows::Count(db, sql); });
}

} // namespace RowSources
