#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/RecordBuffer.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <sql.h>
#include <vector>

// How the ODBC row source reads what a driver gives: texts of UTF-16 units, errors, and the
// server's own text of a PostgreSQL record.
namespace OdbcReads {

// What a value's text becomes in the buffer. Every value is read as the driver's text:
// a driver's integer or double buffer would silently cut what a column of SQLite's holds
// beyond its declared type (a text or a fraction in an INTEGER column).
enum class Read { Integer, Decimal, Text };
Read ReadOf(SQLSMALLINT type);

// Long texts and binaries (Oracle's CLOB and BLOB) have no "=", and a driver that does not
// know a type (psqlODBC's json) cannot promise one.
bool Comparable(SQLSMALLINT type, const QString& typeName);
bool IsInstant(SQLSMALLINT type);
// Whether SQLite gives a column of that declared type REAL affinity, so that its numbers are
// held as doubles.
bool HoldsDoubles(const QString& declaredType);

QString FromWide(const SQLWCHAR* text, qsizetype length);
// A name or message the driver wrote into a buffer of capacity units: no further than the
// length it reports, the buffer's end or its terminator, whichever comes first (the SQLite
// ODBC driver reports a name's length in UTF-8 bytes).
QString FromWideBuffer(const SQLWCHAR* text, qsizetype capacity, qsizetype reported);

// A whole number whose text reads back to itself; anything else (a fraction, a text, a
// number beyond 64 bits) stays the text the driver gave.
void AppendValue(RecordBuffer& buffer, Read read, QStringView text);

// The diagnostics of a handle in the driver's own words: its messages and its SQLSTATEs.
struct Diagnosis {
    QString text;
    QString codes; // blank-separated
};
Diagnosis Diagnose(SQLSMALLINT handleType, SQLHANDLE handle);

// A statement that writes and returns rows cannot be run twice to be described first:
// it is run once, its rows followed by each row's text as the server writes a record,
// from which the dates and times are taken. The text is one more item of its own
// "returning" list: a driver that reads queries through a cursor would put a statement
// that writes inside a "with" into one, which the server refuses. Nothing for a statement
// that returns no rows.
std::optional<QString> WithRowText(const QString& statement);

// The fields of a record's text: "(a,,\"b c\")" holds "a", NULL and "b c". A quoted
// field doubles its quotes and puts a backslash before a backslash.
std::vector<std::optional<QString>> RecordFields(QStringView record);

} // namespace OdbcReads
