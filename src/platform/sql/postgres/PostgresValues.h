#pragma once

#include "platform/core/Exceptions.h"
#include "platform/sql/RecordBuffer.h"
#include "platform/sql/RowSource.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <vector>

struct pg_conn;
struct pg_result;

// What a PostgreSQL result's values are read as, whether libpq holds the whole result or
// its rows stream in through COPY: both give the server's own text of every value.
namespace PostgresValues {

enum class Read { Integer, Decimal, Text };

// The columns of a result, or of a statement the server described.
void Describe(const pg_result* result, std::vector<ResultColumn>& columns, std::vector<Read>& reads);

// One value (not NULL) from the server's text of it.
void Append(RecordBuffer& buffer, Read read, QByteArrayView text);

// A value of COPY's text format with its backslash escapes undone, into out: \b \f \n \r
// \t \v, an octal \NNN or hex \xNN byte, and any other character after a backslash as
// itself.
QByteArrayView CopyUnescaped(QByteArrayView text, QByteArray& out);

// The server's error in result (or the connection's last one), as an error of db.
EDatabaseError Error(const pg_result* result, pg_conn* connection, const QSqlDatabase& db);

} // namespace PostgresValues
