#include "platform/sql/sqlite/SqliteSnapshot.h"

#include "platform/sql/sqlite/SqliteDecode.h"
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
    // connection (a temporary or attached table).
    static std::unique_ptr<SnapshotRowSource> Open(sqlite3* handle, const QString& sql)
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
            auto rows = std::make_unique<StatementSource>(own, sql, QVariantList());
            return std::unique_ptr<SnapshotRowSource>(new SnapshotRowSource(std::move(connection), std::move(rows)));
        } catch (const EDatabaseError&) {
            return nullptr;
        }
    }

    sqlite3* Connection() const { return connection_.get(); }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override { return rows_->Fetch(buffer, maxRows); }
    qint64 AffectedRows() const override { return rows_->AffectedRows(); }

private:
    SnapshotRowSource(OwnConnection connection, std::unique_ptr<StatementSource> rows)
        : connection_(std::move(connection)), rows_(std::move(rows))
    {
        columns_ = rows_->Columns();
    }

    OwnConnection connection_; // declared first: closed after the statement
    std::unique_ptr<StatementSource> rows_;
};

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
    sqlite3_busy_timeout(own, FirstValue(handle, "pragma busy_timeout").toInt());
    RegisterSqliteDecode(own);
    return connection;
}

std::unique_ptr<RowSource> OpenSnapshot(sqlite3* handle, const QString& sql)
{
    std::unique_ptr<SnapshotRowSource> snapshot = SnapshotRowSource::Open(handle, sql);
    if (!snapshot)
        return nullptr;
    sqlite3* reader = snapshot->Connection();
    return ReadOnThread(std::move(snapshot), reader, handle, {}, nullptr);
}

} // namespace SqliteReads
