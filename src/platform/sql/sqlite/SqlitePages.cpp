#include "platform/sql/sqlite/SqlitePages.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

namespace SqliteReads {

namespace {

// The row numbers the user wrote beyond the pages read so far, told on the window's thread
// and passed over by the pages, which may be read on another.
class OwnRowNumbers {
public:
    void Note(int operation, sqlite3_int64 rowid)
    {
        const std::lock_guard lock(mutex_);
        if (finished_ || rowid < next_)
            return;
        if (operation == SQLITE_DELETE)
            rows_.erase(rowid);
        else
            rows_.insert(rowid);
    }
    // Whether the user wrote this row beyond the pages read.
    bool Holds(sqlite3_int64 rowid) const
    {
        const std::lock_guard lock(mutex_);
        return rows_.contains(rowid);
    }
    // Whether the user wrote this row beyond the pages read, and forgets it.
    bool Take(sqlite3_int64 rowid)
    {
        const std::lock_guard lock(mutex_);
        return rows_.erase(rowid) > 0;
    }
    // The smallest row number not yet read; none once the pages are all read.
    void ReadUpTo(std::optional<sqlite3_int64> next)
    {
        const std::lock_guard lock(mutex_);
        finished_ = !next;
        if (next)
            next_ = *next;
    }

private:
    mutable std::mutex mutex_;
    sqlite3_int64 next_ = std::numeric_limits<sqlite3_int64>::min();
    bool finished_ = false;
    std::set<sqlite3_int64> rows_;
};

// SQLite's update hook on the query's own connection tells the user's writes to the table.
class UpdateHookWatch : public OwnWritesWatch {
public:
    UpdateHookWatch(sqlite3* handle, const TableName& name, std::shared_ptr<OwnRowNumbers> rows)
        : handle_(handle), table_(name.table.toUtf8()), schema_(name.schema.toUtf8()), rows_(std::move(rows))
    {
        sqlite3_update_hook(handle_, &UpdateHookWatch::OwnWrite, this);
    }
    ~UpdateHookWatch() override { sqlite3_update_hook(handle_, nullptr, nullptr); }
    UpdateHookWatch(const UpdateHookWatch&) = delete;
    UpdateHookWatch& operator=(const UpdateHookWatch&) = delete;

private:
    static void OwnWrite(void* self, int operation, const char* schema, const char* table, sqlite3_int64 rowid)
    {
        auto* watch = static_cast<UpdateHookWatch*>(self);
        if (watch->IsTable(schema, table))
            watch->rows_->Note(operation, rowid);
    }

    // SQLite compares names without case in the ASCII range only, as sqlite3_stricmp does.
    bool IsTable(const char* schema, const char* table) const
    {
        return sqlite3_stricmp(table, table_.constData()) == 0
            && (schema_.isEmpty() || sqlite3_stricmp(schema, schema_.constData()) == 0);
    }

    sqlite3* handle_;
    QByteArray table_;
    QByteArray schema_;
    std::shared_ptr<OwnRowNumbers> rows_;
};

// Pages by row number, from the smallest a table can hold to the largest.
class RowidPagedRowSource : public PagedRowSource {
public:
    RowidPagedRowSource(sqlite3* handle, OwnConnection reader, const TableName& name, QLatin1String alias,
        std::shared_ptr<OwnRowNumbers> ownRows)
        : PagedRowSource(handle, std::move(reader)), query_(handle), table_ {name, alias}, ownRows_(std::move(ownRows))
    {
        Prepare(QStringLiteral("select %1, * from %2 where %1 >= ?1 order by %1").arg(alias, name.Quoted()));
        Describe(1);
        NumberRows();
    }

    // Under a read of their own on the query's connection, on the window's thread, as a page
    // is read; the row number tells where the pages reach them. The user's rows beyond the
    // pages read are in the grid already, and not among them.
    bool FetchLast(RecordBuffer& buffer, qsizetype maxRows) override
    {
        const ReadTransaction read(query_);
        const std::optional<sqlite3_int64> first = ReadLastRows(
            query_, table_, buffer, maxRows, [this](sqlite3_int64 rowid) { return ownRows_->Holds(rowid); });
        return first && WatchFor(*first);
    }
    std::optional<qint64> LastReachedAt() const override { return ReachedAt(); }

private:
    void BindPlace() override
    {
        if (sqlite3_bind_int64(stmt(), 1, next_) != SQLITE_OK)
            Fail();
    }

    bool KeepPlace() override
    {
        const sqlite3_int64 rowid = RowNumber();
        // The largest row number has no next: the table holds no row beyond it.
        if (rowid == std::numeric_limits<sqlite3_int64>::max()) {
            ownRows_->ReadUpTo(std::nullopt);
            return false;
        }
        next_ = rowid + 1;
        ownRows_->ReadUpTo(next_);
        return true;
    }

    bool TakeOwnRow() override { return ownRows_->Take(RowNumber()); }

    sqlite3_int64 RowNumber() const { return sqlite3_column_int64(stmt(), 0); }

    sqlite3* query_;
    NumberedTable table_;
    sqlite3_int64 next_ = std::numeric_limits<sqlite3_int64>::min(); // the smallest row number not yet read
    std::shared_ptr<OwnRowNumbers> ownRows_;
};

} // namespace

RowNumber RowNumberOf(sqlite3* handle, const TableName& name)
{
    const StatementSource whole(handle, QStringLiteral("select * from ") + name.Quoted(), {});
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        const auto column = std::find_if(whole.Columns().begin(), whole.Columns().end(),
            [&](const ResultColumn& c) { return c.name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0; });
        if (column != whole.Columns().end())
            continue;
        // Names the row number of a table that has one; an error for a view or a table
        // without row numbers, whose primary key has no NULL in it.
        if (sqlite3_table_column_metadata(handle, name.schema.isEmpty() ? nullptr : name.schema.toUtf8().constData(),
                name.table.toUtf8().constData(), alias, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK)
            return {QLatin1String(alias)};
        return {};
    }
    return {std::nullopt, true};
}

Pager OpenPager(sqlite3* handle, const TableName& name, const RowNumber& number, OwnConnection reader)
{
    if (number.name) {
        auto ownRows = std::make_shared<OwnRowNumbers>();
        auto rows = std::make_unique<RowidPagedRowSource>(handle, std::move(reader), name, *number.name, ownRows);
        return {std::move(rows), std::make_unique<UpdateHookWatch>(handle, name, std::move(ownRows))};
    }
    return number.hidden ? Pager() : OpenKeyPager(handle, name, std::move(reader));
}

std::unique_ptr<RowSource> OpenPaged(sqlite3* handle, const TableName& name, const RowNumber& number)
{
    Pager pager = OpenPager(handle, name, number, nullptr);
    if (pager.rows)
        pager.rows->KeepWatch(std::move(pager.watch));
    return std::move(pager.rows);
}

std::unique_ptr<RowSource> OpenPagedOnThread(sqlite3* handle, const TableName& name, const RowNumber& number)
{
    // An unqualified name finds the query's own temporary table first, which no other
    // connection sees.
    if (name.schema.isEmpty()
        && sqlite3_table_column_metadata(
               handle, "temp", name.table.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK)
        return nullptr;
    OwnConnection reader = OpenReadOnly(handle);
    if (!reader)
        return nullptr;
    sqlite3* own = reader.get();
    Pager pager;
    try {
        pager = OpenPager(handle, name, number, std::move(reader));
    } catch (const EDatabaseError&) {
        // A table that the read-only connection does not see (in another file attached to the
        // query's connection) is read on the query's own.
        return nullptr;
    }
    if (!pager.rows)
        return nullptr;
    PagedRowSource* rows = pager.rows.get();
    return ReadOnThread(std::move(pager.rows), own, handle, [rows] { return rows->VersionChanges(); },
        std::move(pager.watch));
}

} // namespace SqliteReads
