#include "platform/sql/Dialect.h"

#include "platform/sql/NativeHandles.h"

#include <algorithm>
#include <sql.h>
#include <sqlext.h>

namespace Dialect {

namespace {

QString OdbcInfo(const QSqlDatabase& db, SQLUSMALLINT item)
{
    SQLWCHAR text[256] = {};
    SQLSMALLINT bytes = 0;
    SQLGetInfoW(NativeHandles::OdbcHandle(db), item, text, sizeof text, &bytes);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
        std::min<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(text)) - 1));
}

} // namespace

Folding UnquotedNameFolding(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL"))
        return Folding::Lower;
    if (driver != QLatin1String("QODBC"))
        return Folding::IgnoreCase;
    // Only the driver knows what its database does: Oracle folds to upper case, PostgreSQL
    // to lower case.
    SQLUSMALLINT identifierCase = 0;
    SQLGetInfoW(NativeHandles::OdbcHandle(db), SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr);
    switch (identifierCase) {
    case SQL_IC_UPPER: return Folding::Upper;
    case SQL_IC_LOWER: return Folding::Lower;
    case SQL_IC_SENSITIVE: return Folding::Exact;
    default: return Folding::IgnoreCase;
    }
}

bool IsPostgresThroughOdbc(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QODBC")
        && OdbcInfo(db, SQL_DBMS_NAME).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

bool RoundsDoubles(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QODBC")
        && OdbcInfo(db, SQL_DBMS_NAME).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool SupportsReturning(const QSqlDatabase& db)
{
    // The SQLite ODBC driver runs "returning" but hands back no rows.
    return db.driverName() != QLatin1String("QODBC") || IsPostgresThroughOdbc(db);
}

QString InsertedRowCondition(const QSqlDatabase& db)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE") || RoundsDoubles(db);
    return sqlite ? QStringLiteral("rowid = last_insert_rowid()") : QString();
}

QString Placeholder(const QSqlDatabase& db, int index)
{
    return db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("$%1").arg(index + 1) : QStringLiteral("?");
}

} // namespace Dialect
