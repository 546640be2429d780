#include "platform/sql/sqlite/SqlitePages.h"

#include <algorithm>
#include <limits>
#include <set>

namespace SqliteReads {

namespace {

// Pages by row number, from the smallest a table can hold to the largest; SQLite's update
// hook tells the user's own writes.
class RowidPagedRowSource : public PagedRowSource {
public:
    RowidPagedRowSource(sqlite3* handle, const TableName& name, QLatin1String alias)
        : PagedRowSource(handle), name_(name), alias_(alias)
    {
        Prepare(QStringLiteral("select %1, * from %2 where %1 >= ?1 order by %1").arg(alias, name.Quoted()));
        Describe(1);
        sqlite3_update_hook(handle_, &RowidPagedRowSource::OwnWrite, this);
    }

    ~RowidPagedRowSource() override { sqlite3_update_hook(handle_, nullptr, nullptr); }

    // Under a read of their own, as a page is read; the row number tells where the pages reach
    // them. The user's rows beyond the pages read are in the grid already, and not among them.
    bool FetchLast(RecordBuffer& buffer, qsizetype maxRows) override
    {
        const ReadTransaction read(handle_);
        const auto own = [this](sqlite3_int64 rowid) { return ownRows_.contains(rowid); };
        if (const std::optional<sqlite3_int64> first = ReadLastRows(handle_, {name_, alias_}, buffer, maxRows, own))
            WatchFor(*first);
        return true;
    }
    std::optional<int> LastReachedAt() const override { return ReachedAt(); }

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
        if (rowid == std::numeric_limits<sqlite3_int64>::max())
            return false;
        next_ = rowid + 1;
        return true;
    }

    bool TakeOwnRow() override { return ownRows_.erase(RowNumber()) > 0; }

    sqlite3_int64 RowNumber() const { return sqlite3_column_int64(stmt(), 0); }

    static void OwnWrite(void* self, int operation, const char* schema, const char* table, sqlite3_int64 rowid)
    {
        auto* source = static_cast<RowidPagedRowSource*>(self);
        if (source->done_ || rowid < source->next_ || !source->IsTable(schema, table))
            return;
        if (operation == SQLITE_DELETE)
            source->ownRows_.erase(rowid);
        else
            source->ownRows_.insert(rowid);
    }

    // SQLite compares names without case in the ASCII range only, as sqlite3_stricmp does.
    bool IsTable(const char* schema, const char* table) const
    {
        return sqlite3_stricmp(table, name_.table.toUtf8().constData()) == 0
            && (name_.schema.isEmpty() || sqlite3_stricmp(schema, name_.schema.toUtf8().constData()) == 0);
    }

    TableName name_;
    QLatin1String alias_;
    sqlite3_int64 next_ = std::numeric_limits<sqlite3_int64>::min(); // the smallest row number not yet read
    std::set<sqlite3_int64> ownRows_;                                // written by the user beyond the pages read so far
};

} // namespace

std::optional<QLatin1String> RowNumberName(sqlite3* handle, const TableName& name, bool* hidden)
{
    const StatementSource whole(handle, QStringLiteral("select * from ") + name.Quoted(), {});
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        const auto column = std::find_if(whole.Columns().begin(), whole.Columns().end(),
            [&](const ResultColumn& c) { return c.name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0; });
        if (column != whole.Columns().end())
            continue;
        if (hidden)
            *hidden = false;
        // Names the row number of a table that has one; an error for a view or a table
        // without row numbers, whose primary key has no NULL in it.
        if (sqlite3_table_column_metadata(handle, name.schema.isEmpty() ? nullptr : name.schema.toUtf8().constData(),
                name.table.toUtf8().constData(), alias, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK)
            return QLatin1String(alias);
        return std::nullopt;
    }
    if (hidden)
        *hidden = true;
    return std::nullopt;
}

std::unique_ptr<RowSource> OpenPaged(sqlite3* handle, const TableName& name)
{
    bool hidden = false;
    if (const std::optional<QLatin1String> alias = RowNumberName(handle, name, &hidden))
        return std::make_unique<RowidPagedRowSource>(handle, name, *alias);
    return hidden ? nullptr : OpenKeyPaged(handle, name);
}

} // namespace SqliteReads
