#include "platform/sql/sqlite/SqliteRowSource.h"

#include "platform/sql/NativeHandles.h"
#include "platform/sql/sqlite/SqliteCount.h"
#include "platform/sql/sqlite/SqlitePages.h"
#include "platform/sql/sqlite/SqlitePrepared.h"
#include "platform/sql/sqlite/SqliteSnapshot.h"

#include <QRegularExpression>
#include <optional>

using namespace SqliteReads;

namespace {

// The table of a statement that reads one whole table, as F5's does.
std::optional<TableName> WholeTable(const QString& sql)
{
    // An unquoted part takes every character a table name may hold, SQLite's own and "#",
    // which SQLite reads only inside quotes.
    static const QString name = QStringLiteral(R"(("(?:[^"]|"")+"|[^\W\d][\w$#]*))");
    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+%1(?:\s*\.\s*%1)?\s*$)").arg(name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = wholeTable.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    const auto unquoted = [](const QString& part) {
        return part.startsWith(u'"')
            ? part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
            : part;
    };
    const bool qualified = match.hasCaptured(2);
    return TableName {qualified ? unquoted(match.captured(1)) : QString(), unquoted(match.captured(qualified ? 2 : 1))};
}

} // namespace

namespace SqliteRows {

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    sqlite3* handle = NativeHandles::SqliteHandle(db);
    if (!values.isEmpty())
        return std::make_unique<StatementSource>(handle, sql, values);
    return std::make_unique<StatementSource>(handle, SqlitePrepared::Take(db.connectionName(), handle, sql));
}

std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    sqlite3* handle = NativeHandles::SqliteHandle(db);
    // A whole table is read by its quoted name: the statement itself may not parse ("#").
    const std::optional<TableName> table = WholeTable(sql);
    // A table with row numbers is read in their order, which lets the grid show its last rows
    // ahead of the load.
    const RowNumber number = table ? RowNumberOf(handle, *table) : RowNumber();
    if (number.name)
        if (auto snapshot = OpenSnapshot(handle, NumberedTable {*table, *number.name}))
            return snapshot;
    if (auto snapshot = OpenSnapshot(handle, table ? QStringLiteral("select * from ") + table->Quoted() : sql))
        return snapshot;
    if (table) {
        if (auto paged = OpenPagedOnThread(handle, *table, number))
            return paged;
        if (auto paged = OpenPaged(handle, *table, number))
            return paged;
    }
    // Any other query with a rollback journal holds its read, and so SQLite's shared lock,
    // until its last row is in.
    return Execute(db, sql, {});
}

std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql)
{
    return OpenCount(NativeHandles::SqliteHandle(db), sql, WholeTable(sql));
}

} // namespace SqliteRows
