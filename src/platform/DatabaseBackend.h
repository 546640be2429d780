#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Picks and opens the Qt SQL driver that a connection string's data source names.
namespace DatabaseBackend {

enum class Kind { SQLite, PostgreSQL, ODBC };

struct Target {
    Kind kind;
    QString location; // file path, URL or data source name, as given
};

// Throws EDatabaseError for a data source that cannot be used safely.
Target Choose(const QString& dataSource);

// Opens (or reuses, when already open) the named Qt connection for a connection string.
// Throws EDatabaseError with the driver's text, never the password or the string itself.
QSqlDatabase Connect(const QString& connectionName, const QString& connectionString);

// The driver's own words for an error of that connection, with its password masked.
QString ErrorText(const QSqlError& error, const QSqlDatabase& db);

// Replaces each occurrence of the password that stands as a whole, not inside a longer
// word, so that a short or common-word password leaves the message readable.
QString MaskPassword(const QString& text, const QString& password);

// A driver's message with the connection's password masked as MaskPassword does.
QString MaskedText(const QString& text, const QSqlDatabase& db);

// How the database reads a name written without quotes.
enum class Folding { Lower, Upper, IgnoreCase, Exact };
Folding UnquotedNameFolding(const QSqlDatabase& db);

// Whether an insert or update can hand back the row as stored ("returning").
bool SupportsReturning(const QSqlDatabase& db);
// Where that cannot be, the condition that finds the row just inserted on this connection
// whatever its key; empty when there is none.
QString InsertedRowCondition(const QSqlDatabase& db);

// The SQLite connection under an open QSQLITE one.
sqlite3* SqliteHandle(const QSqlDatabase& db);

} // namespace DatabaseBackend
