#pragma once

#include "platform/sql/sqlite/SqliteStatement.h"

#include <memory>
#include <optional>

// Whole tables read in pages, holding SQLite's lock only while a page is read.
namespace SqliteReads {

// Holds SQLite's shared lock, and so one state of the database, for as long as it lives.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* handle) : handle_(handle)
    {
        // A savepoint rather than BEGIN: it nests in a transaction the connection may have open.
        if (sqlite3_exec(handle_, "savepoint dictview_page", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseErrors::SqliteError(handle_);
    }
    ~ReadTransaction() { sqlite3_exec(handle_, "release dictview_page", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* handle_;
};

// Reads a table in pages on the query's own connection: between two pages the read holds no
// lock, so another session's write gets in at once, even with a rollback journal. The price
// is that pages may see different states of the table; SQLite tells when another connection
// committed (data_version), and the load says so. The user's own writes go through this same
// connection, which SQLite does not isolate from its own reads: a row the user inserts or
// re-keys beyond the pages read so far is left out when the pages reach it, as the grid holds
// it already.
class PagedRowSource : public StatementSource {
public:
    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_)
            return false;
        const ReadTransaction page(handle_);
        NoteOtherWriters();
        BindPlace();
        bool stepped = false;
        for (qsizetype row = 0; row < maxRows && Step();) {
            stepped = true;
            if (!TakeOwnRow()) {
                AppendRow(buffer);
                ++row;
            }
        }
        // A page that ended before the table did: the next one starts after its last row.
        if (stepped && !done_)
            done_ = !KeepPlace();
        sqlite3_reset(stmt());
        return !done_;
    }

    bool ChangedWhileRead() const override { return changed_; }
    // The user's rows beyond the pages read are known by their place, and passed over.
    bool SeesOwnWrites() const override { return false; }

protected:
    using StatementSource::StatementSource;

    // Binds where the next page starts.
    virtual void BindPlace() = 0;
    // Keeps the current row as the last one read; false when no row can follow it.
    virtual bool KeepPlace() = 0;
    // Whether the current row is one the user wrote beyond the pages read, and forgets it.
    virtual bool TakeOwnRow() = 0;

private:
    void NoteOtherWriters()
    {
        const QByteArray version = FirstValue(handle_, "pragma data_version");
        changed_ = changed_ || (!version_.isEmpty() && version != version_);
        version_ = version;
    }

    QByteArray version_; // data_version when the last page was read
    bool changed_ = false;
};

// The name of a table's row number that none of its columns hides; none for a view, a table
// without row numbers, or one whose columns hide every name of it (which hidden, if given,
// tells).
std::optional<QLatin1String> RowNumberName(sqlite3* handle, const TableName& name, bool* hidden = nullptr);
// A pager for a whole table; null when it has nothing to page by (a view, or a table whose
// columns hide every name of its row number).
std::unique_ptr<RowSource> OpenPaged(sqlite3* handle, const TableName& name);
// Pages by the primary key of a table without row numbers; null when it has none.
std::unique_ptr<RowSource> OpenKeyPaged(sqlite3* handle, const TableName& name);

} // namespace SqliteReads
