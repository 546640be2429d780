#include "platform/sql/sqlite/SqliteCount.h"

#include "platform/sql/sqlite/SqlitePages.h"
#include "platform/sql/sqlite/SqliteSnapshot.h"

#include <limits>

namespace SqliteReads {

namespace {

// Rows a page of a count reads under one lock: a writer waits for it a few milliseconds at most.
constexpr qint64 PageRows = 100000;

// Cuts a statement short once the count is stopped. Checked at every step of SQLite's
// machine, so that a stop that came before the statement started (which sqlite3_interrupt
// alone would miss) ends it before its first row.
int StopWhenAsked(void* stopped)
{
    return (*static_cast<const BackgroundCount::Stopped*>(stopped))() ? 1 : 0;
}

std::optional<qint64> CountInOne(sqlite3* c, const QString& sql, const BackgroundCount::Stopped& stopped)
{
    sqlite3_progress_handler(c, 1, StopWhenAsked, const_cast<BackgroundCount::Stopped*>(&stopped));
    const QByteArray rows = FirstValue(c, sql.toUtf8().constData());
    sqlite3_progress_handler(c, 0, nullptr, nullptr);
    return rows.toLongLong();
}

std::optional<qint64> CountInPages(
    sqlite3* c, const TableName& table, QLatin1String alias, const BackgroundCount::Stopped& stopped)
{
    const QByteArray text = QStringLiteral("select count(*), max(r) from (select %1 as r from %2 where %1 >= ?1"
                                           " order by %1 limit %3)")
                                .arg(alias, table.Quoted())
                                .arg(PageRows)
                                .toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2(c, text.constData(), int(text.size()), &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepared, sqlite3_finalize);
    if (rc != SQLITE_OK)
        throw DatabaseErrors::SqliteError(c);
    sqlite3_stmt* stmt = statement.get();
    sqlite3_int64 next = std::numeric_limits<sqlite3_int64>::min();
    QByteArray version;
    qint64 rows = 0;
    for (;;) {
        if (stopped())
            return std::nullopt;
        const ReadTransaction lock(c);
        if (sqlite3_bind_int64(stmt, 1, next) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_ROW)
            throw DatabaseErrors::SqliteError(c);
        const qint64 counted = sqlite3_column_int64(stmt, 0);
        const sqlite3_int64 last = sqlite3_column_int64(stmt, 1);
        sqlite3_reset(stmt);
        // Asked under the page's lock, so it tells the state the page read. The pages read so
        // far and this one are two states of the table when another client committed between:
        // their sum is neither.
        const QByteArray now = FirstValue(c, "pragma data_version");
        if (!version.isEmpty() && now != version)
            return std::nullopt;
        version = now;
        rows += counted;
        if (counted < PageRows || last == std::numeric_limits<sqlite3_int64>::max())
            return rows;
        next = last + 1;
    }
}

} // namespace

std::unique_ptr<BackgroundCount> OpenCount(sqlite3* handle, const QString& sql, const std::optional<TableName>& table)
{
    const bool wal = FirstValue(handle, "pragma main.journal_mode").toLower() == "wal";
    const std::optional<QLatin1String> alias = !wal && table ? RowNumberOf(handle, *table).name : std::nullopt;
    if (!wal && !alias)
        return nullptr;
    const std::shared_ptr<sqlite3> connection(OpenReadOnly(handle).release(), CloseConnection());
    if (!connection)
        return nullptr;
    if (alias)
        return std::make_unique<BackgroundCount>(
            [connection, table = *table, alias = *alias](const BackgroundCount::Stopped& stopped) {
                return CountInPages(connection.get(), table, alias, stopped);
            });
    const QString count = table ? QStringLiteral("select count(*) from ") + table->Quoted()
                                : QStringLiteral("select count(*) from (\n%1\n)").arg(sql);
    return std::make_unique<BackgroundCount>(
        [connection, count](const BackgroundCount::Stopped& stopped) {
            return CountInOne(connection.get(), count, stopped);
        },
        [c = connection.get()] { sqlite3_interrupt(c); });
}

} // namespace SqliteReads
