#include "platform/sql/sqlite/SqliteStatement.h"

#include <algorithm>
#include <cctype>

namespace SqliteReads {

// "VARCHAR(30)" gives 30, "INTEGER" a number's width. Read by hand: this runs for every
// column of every result, and a pattern match costs more than stepping a small result.
ResultColumn SqliteColumn(sqlite3_stmt* stmt, int i)
{
    ResultColumn c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const QByteArray declared = QByteArray(sqlite3_column_decltype(stmt, i)).toUpper();
    for (const char* numeric : {"INT", "NUM", "REAL", "FLOA", "DOUB", "DEC"})
        c.numeric = c.numeric || declared.contains(numeric);
    const qsizetype open = declared.indexOf('(');
    int size = 0;
    for (qsizetype k = open + 1; open >= 0 && k < declared.size() && std::isdigit(uchar(declared[k])); ++k)
        size = std::min(size * 10 + (declared[k] - '0'), 1000);
    if (size > 0 && !c.numeric)
        c.displayWidth = ColumnWidths::Clamp(size);
    else
        c.displayWidth = c.numeric ? ColumnWidths::Number : ColumnWidths::Text;
    return c;
}

// The first column of a statement's first row, as text; empty when it gives no row.
QByteArray FirstValue(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseErrors::SqliteError(handle);
    const int rc = sqlite3_step(stmt);
    const QByteArray value =
        rc == SQLITE_ROW ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) : QByteArray();
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseErrors::SqliteError(handle);
    return value;
}

namespace {

// A table's last rows, taken from its end by row number and put back in their order.
class LastRows : public StatementSource {
public:
    LastRows(sqlite3* handle, const NumberedTable& table, qsizetype rows) : StatementSource(handle)
    {
        Prepare(QStringLiteral("select * from (select %1, * from %2 order by %1 desc limit %3) order by 1")
                    .arg(table.rowNumber, table.name.Quoted())
                    .arg(rows));
        Describe(1);
    }

    std::optional<sqlite3_int64> Read(RecordBuffer& buffer, const std::function<bool(sqlite3_int64)>& skip)
    {
        std::optional<sqlite3_int64> first;
        while (Step()) {
            const sqlite3_int64 number = sqlite3_column_int64(stmt(), 0);
            if (skip && skip(number))
                continue;
            if (!first)
                first = number;
            AppendRow(buffer);
        }
        return first;
    }
};

} // namespace

std::optional<sqlite3_int64> ReadLastRows(sqlite3* handle, const NumberedTable& table, RecordBuffer& buffer,
    qsizetype maxRows, const std::function<bool(sqlite3_int64)>& skip)
{
    return LastRows(handle, table, maxRows).Read(buffer, skip);
}

QString QuotedIdentifier(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace SqliteReads
