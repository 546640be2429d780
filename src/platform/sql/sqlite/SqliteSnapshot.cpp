#include "platform/sql/sqlite/SqliteSnapshot.h"

#include "platform/sql/sqlite/SqliteDecode.h"
#include "platform/sql/sqlite/SqliteLockWait.h"
#include "platform/sql/sqlite/SqliteStatement.h"
#include "platform/sql/sqlite/SqliteThreaded.h"

namespace SqliteReads {

namespace {

// Reads one statement on a read-only connection of the load's own, in one read transaction
// held for the whole load. In WAL mode that is one state of the database, which writers on
// other connections (the query's own among them, so the user's edits too) never wait for.
class SnapshotRowSource : public RowSource {
public:
    // Null when the database is not in WAL mode or the statement does not run on a fresh
    // connection (a temporary or attached table). A whole table read by its row number
    // (table) can show its last rows ahead of the load.
    static std::unique_ptr<SnapshotRowSource> Open(
        sqlite3* handle, const QString& sql, const std::optional<NumberedTable>& table)
    {
        if (FirstValue(handle, "pragma main.journal_mode").toLower() != "wal")
            return nullptr;
        OwnConnection connection = OpenReadOnly(handle);
        if (!connection)
            return nullptr;
        sqlite3* own = connection.get();
        try {
            if (sqlite3_exec(own, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
                return nullptr;
            auto rows = table ? std::make_unique<NumberedSource>(own, *table)
                              : std::make_unique<StatementSource>(own, sql, QVariantList());
            return std::unique_ptr<SnapshotRowSource>(
                new SnapshotRowSource(std::move(connection), std::move(rows), table));
        } catch (const EDatabaseError&) {
            return nullptr;
        }
    }

    sqlite3* Connection() const { return connection_.get(); }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override { return rows_->Fetch(buffer, maxRows); }
    qint64 AffectedRows() const override { return rows_->AffectedRows(); }

    // Read in the load's own read transaction, so from the very state of the table it reads.
    bool FetchLast(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (!table_)
            return false;
        const std::optional<sqlite3_int64> first = ReadLastRows(connection_.get(), *table_, buffer, maxRows);
        return first && rows_->WatchFor(*first);
    }
    std::optional<qint64> LastReachedAt() const override { return rows_->ReachedAt(); }

private:
    SnapshotRowSource(OwnConnection connection, std::unique_ptr<StatementSource> rows,
        const std::optional<NumberedTable>& table)
        : connection_(std::move(connection)), rows_(std::move(rows)), table_(table)
    {
        columns_ = rows_->Columns();
    }

    OwnConnection connection_; // declared first: closed after the statement
    std::unique_ptr<StatementSource> rows_;
    std::optional<NumberedTable> table_;
};

// The snapshot's rows read on a thread of their own once the first are in.
std::unique_ptr<RowSource> OnThread(std::unique_ptr<SnapshotRowSource> snapshot, sqlite3* handle)
{
    if (!snapshot)
        return nullptr;
    sqlite3* reader = snapshot->Connection();
    return ReadOnThread(std::move(snapshot), reader, handle, {}, nullptr);
}

} // namespace

void CloseConnection::operator()(sqlite3* handle) const
{
    sqlite3_close_v2(handle);
}

OwnConnection OpenReadOnly(sqlite3* handle)
{
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return nullptr;
    sqlite3* own = nullptr;
    // Serialized: a load's thread steps one statement while the window may run another on it.
    const int rc = sqlite3_open_v2(file, &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    OwnConnection connection(own);
    if (rc != SQLITE_OK)
        return nullptr;
    WaitWithinCommand(own);
    RegisterSqliteDecode(own);
    return connection;
}

std::unique_ptr<RowSource> OpenSnapshot(sqlite3* handle, const QString& sql)
{
    return OnThread(SnapshotRowSource::Open(handle, sql, std::nullopt), handle);
}

std::unique_ptr<RowSource> OpenSnapshot(sqlite3* handle, const NumberedTable& table)
{
    return OnThread(SnapshotRowSource::Open(handle, {}, table), handle);
}

} // namespace SqliteReads
