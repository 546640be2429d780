#pragma once

#include "platform/sql/sqlite/SqliteSnapshot.h"
#include "platform/sql/sqlite/SqliteStatement.h"
#include "platform/sql/sqlite/SqliteThreaded.h"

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

// Reads a table in pages: between two pages the read holds no lock, so another session's
// write gets in at once, even with a rollback journal. The price is that pages may see
// different states of the table; SQLite tells when another connection committed
// (data_version), and the load says so. The pages are read on the query's own connection or
// on a read-only one of the load's own. A row the user inserts or re-keys beyond the pages
// read so far is left out when the pages reach it, as the grid holds it already.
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

    bool ChangedWhileRead() const override { return versionChanges_ > 0; }
    // The user's rows beyond the pages read are known by their place, and passed over.
    bool SeesOwnWrites() const override { return false; }
    // Pages that found the database changed since the page before. On a connection of the
    // load's own, the user's commits count too.
    qint64 VersionChanges() const { return versionChanges_; }

    // The watch of the user's writes, where the pages are read on the query's own connection.
    void KeepWatch(std::unique_ptr<OwnWritesWatch> watch) { watch_ = std::move(watch); }

protected:
    // Reads on reader, the query's own connection handle when null.
    PagedRowSource(sqlite3* handle, OwnConnection reader)
        : StatementSource(reader ? reader.get() : handle), reader_(std::move(reader))
    {
    }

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
        if (!version_.isEmpty() && version != version_)
            ++versionChanges_;
        version_ = version;
    }

    // SQLite closes a connection once its last statement is finalized, so the order of the
    // two does not matter.
    OwnConnection reader_;
    std::unique_ptr<OwnWritesWatch> watch_;
    QByteArray version_; // data_version when the last page was read
    qint64 versionChanges_ = 0;
};

// The pages of a table with the user's writes watched on handle, and read on a read-only
// connection of the load's own where reader is given.
struct Pager {
    std::unique_ptr<PagedRowSource> rows;
    std::unique_ptr<OwnWritesWatch> watch;
};

// A table's row number: the name of it that none of its columns hides; none for a view, a
// table without row numbers, or one whose columns hide every name of it (hidden).
struct RowNumber {
    std::optional<QLatin1String> name;
    bool hidden = false;
};
RowNumber RowNumberOf(sqlite3* handle, const TableName& name);
// A pager for a whole table with that row number; no rows when it has nothing to page by (a
// view, or a table whose columns hide every name of its row number).
Pager OpenPager(sqlite3* handle, const TableName& name, const RowNumber& number, OwnConnection reader);
// Pages by the primary key of a table without row numbers; no rows when it has none.
Pager OpenKeyPager(sqlite3* handle, const TableName& name, OwnConnection reader);

// A whole table read in pages on the query's own connection, on the window's thread; null
// when it has nothing to page by.
std::unique_ptr<RowSource> OpenPaged(sqlite3* handle, const TableName& name, const RowNumber& number);
// A whole table read in pages on a read-only connection and a thread of the load's own; null
// where it cannot be read so (a database in memory, a table of the query's own temporary
// schema or of another file attached to it) or has nothing to page by.
std::unique_ptr<RowSource> OpenPagedOnThread(sqlite3* handle, const TableName& name, const RowNumber& number);

} // namespace SqliteReads
