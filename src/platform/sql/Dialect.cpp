/*
 * Tells how SQL has to be written for a connection: how names fold, what placeholders look like,
 * and how an inserted row is found again. Qt's driver name settles the native drivers, while for
 * ODBC the driver is asked through its handle. No answer is kept, so each ODBC question asks the
 * driver anew.
 */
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
    // The length comes back in bytes, so 20 bytes are 10 two-byte units. For a text cut to fit,
    // ODBC reports the full length, and the cap of 255 keeps the read inside the buffer.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
        std::min<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(text)) - 1));
}

// Whether the database behind an ODBC connection is the one named.
bool OdbcDatabaseIs(const QSqlDatabase& db, QLatin1String dbms)
{
    // The driver name is tested first because only a QODBC connection has the handle that OdbcInfo
    // uses.
    return db.driverName() == QLatin1String("QODBC")
        && OdbcInfo(db, SQL_DBMS_NAME).compare(dbms, Qt::CaseInsensitive) == 0;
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
    // If the call fails, the value stays 0, which matches no case and gives IgnoreCase.
    switch (identifierCase) {
    case SQL_IC_UPPER: return Folding::Upper;
    case SQL_IC_LOWER: return Folding::Lower;
    case SQL_IC_SENSITIVE: return Folding::Exact;
    default: return Folding::IgnoreCase;
    }
}

bool IsPostgresThroughOdbc(const QSqlDatabase& db)
{
    return OdbcDatabaseIs(db, QLatin1String("PostgreSQL"));
}

bool IsSqliteThroughOdbc(const QSqlDatabase& db)
{
    return OdbcDatabaseIs(db, QLatin1String("SQLite"));
}

bool SupportsReturning(const QSqlDatabase& db)
{
    // The SQLite ODBC driver runs "returning" but hands back no rows.
    return db.driverName() != QLatin1String("QODBC") || IsPostgresThroughOdbc(db);
}

QString InsertedRowCondition(const QSqlDatabase& db)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE") || IsSqliteThroughOdbc(db);
    // last_insert_rowid() belongs to the connection and changes with its next insert, so the
    // condition must be used before that.
    return sqlite ? QStringLiteral("rowid = last_insert_rowid()") : QString();
}

QString Placeholder(const QSqlDatabase& db, int index)
{
    // Index 0 gives "$1". A "?" carries no number, so there the values must be bound in the order
    // they appear.
    return db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("$%1").arg(index + 1) : QStringLiteral("?");
}

} // namespace Dialect
