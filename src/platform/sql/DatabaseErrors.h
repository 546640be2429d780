#pragma once

#include "platform/core/Exceptions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;

// A driver's error as the user reads it: the driver's own words with the connection's password
// masked, never empty, and naming the lock that was waited for when a wait hit its limit.
namespace DatabaseErrors {

// An error of that connection through Qt's driver.
EDatabaseError Error(const QSqlError& error, const QSqlDatabase& db);
// A driver's message and its codes (SQLSTATEs, blank-separated) from the driver's own interface.
EDatabaseError Error(const QString& text, const QString& codes, const QSqlDatabase& db);
// An error of SQLite's own API on that connection's handle.
EDatabaseError SqliteError(sqlite3* handle);

// Replaces each occurrence of the password that stands as a whole, not inside a longer
// word, so that a short or common-word password leaves the message readable.
QString MaskPassword(const QString& text, const QString& password);

} // namespace DatabaseErrors
