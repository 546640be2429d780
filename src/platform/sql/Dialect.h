#pragma once

#include <QSqlDatabase>
#include <QString>

// What a connection's database makes of the statements we write for it.
namespace Dialect {

// How the database reads a name written without quotes.
enum class Folding { Lower, Upper, IgnoreCase, Exact };
Folding UnquotedNameFolding(const QSqlDatabase& db);

// Which database an ODBC connection reaches: PostgreSQL (psqlODBC), SQLite (the SQLite ODBC driver).
bool IsPostgresThroughOdbc(const QSqlDatabase& db);
bool IsSqliteThroughOdbc(const QSqlDatabase& db);

// Whether an insert or update can hand back the row as stored ("returning").
bool SupportsReturning(const QSqlDatabase& db);
// Where that cannot be, the condition that finds the row just inserted on this connection
// whatever its key; empty when there is none.
QString InsertedRowCondition(const QSqlDatabase& db);

// The placeholder for the value at index (0-based) in a statement for db.
QString Placeholder(const QSqlDatabase& db, int index);

} // namespace Dialect
