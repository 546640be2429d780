#include "platform/sql/sqlite/SqliteThreaded.h"

#include "platform/sql/ThreadedRows.h"
#include "platform/sql/sqlite/SqliteLockWait.h"
#include "platform/sql/sqlite/SqliteStatement.h"


namespace SqliteReads {

namespace {

// Rows the load's thread reads at a time, each page of a rollback journal under one lock:
// what a writer waits for stays well under a millisecond, and the page's own statements
// cost little beside its rows.
constexpr qsizetype PageRows = 1024;

// While it lives, the read's connection waits for a lock as long as it did before, but no
// longer once the load is stopped: SQLite's own busy wait hears no interrupt.
class WaitUnlessStopped {
public:
    WaitUnlessStopped(sqlite3* reader, const RowHandover& handover) : reader_(reader), handover_(handover)
    {
        sqlite3_busy_handler(reader_, &WaitUnlessStopped::Nap, this);
    }
    ~WaitUnlessStopped() { WaitWithinCommand(reader_); }
    WaitUnlessStopped(const WaitUnlessStopped&) = delete;
    WaitUnlessStopped& operator=(const WaitUnlessStopped&) = delete;

private:
    static int Nap(void* self, int naps)
    {
        const auto* wait = static_cast<const WaitUnlessStopped*>(self);
        return NapUntilDeadline(naps, [wait] { return wait->handover_.Stopped(); });
    }

    sqlite3* reader_;
    const RowHandover& handover_;
};

class ThreadedSqliteRows : public RowSource {
public:
    ThreadedSqliteRows(std::unique_ptr<RowSource> rows, sqlite3* reader, sqlite3* handle,
        std::function<qint64()> changes, std::unique_ptr<OwnWritesWatch> watch)
        : rows_(std::move(rows)), reader_(reader), handle_(handle), changes_(std::move(changes)),
          watch_(std::move(watch)),
          // Taken before the first page: a commit of another session that came before it may
          // be told though the pages saw none, but none that came after it is missed.
          handleVersion_(FirstValue(handle, "pragma data_version"))
    {
        columns_ = rows_->Columns();
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        // The first rows are read here, as the query opens, so that they show at once; the
        // read ahead starts with the next slice, once the window has shown them.
        if (!threaded_ && first_) {
            first_ = false;
            return rows_->Fetch(buffer, maxRows);
        }
        if (!threaded_)
            threaded_ = Start();
        const bool more = threaded_->Fetch(buffer, maxRows);
        if (threaded_->ChangesTaken() > checked_) {
            checked_ = threaded_->ChangesTaken();
            // The read's connection counts the user's commits too; the query's own tells only
            // those of other sessions, the read's connection never writing.
            otherCommitted_ = otherCommitted_ || OtherCommitted();
        }
        return more;
    }

    qint64 AffectedRows() const override { return threaded_ ? threaded_->AffectedRows() : rows_->AffectedRows(); }
    bool ChangedWhileRead() const override { return otherCommitted_; }
    bool SeesOwnWrites() const override { return rows_->SeesOwnWrites(); }
    // Read on the window's thread, beside the load's: the connections are serialized.
    bool FetchLast(RecordBuffer& buffer, qsizetype maxRows) override { return rows_->FetchLast(buffer, maxRows); }
    std::optional<qint64> LastReachedAt() const override { return rows_->LastReachedAt(); }

private:
    bool OtherCommitted() const
    {
        try {
            return FirstValue(handle_, "pragma data_version") != handleVersion_;
        } catch (const EDatabaseError&) {
            // A connection that cannot tell (another session holds the lock) claims no one state.
            return true;
        }
    }

    std::unique_ptr<ThreadedRows> Start() const
    {
        return std::make_unique<ThreadedRows>(
            columns_,
            [rows = rows_, reader = reader_, changes = changes_](RowHandover& handover) {
                const WaitUnlessStopped wait(reader, handover);
                const Cancellable cancellable(handover, [reader] { sqlite3_interrupt(reader); });
                if (!handover.Stopped())
                    handover.Pump(*rows, PageRows, changes);
            },
            [](const EDatabaseError& error) { return error; });
    }

    // Shared with the load's thread, which may end after this source.
    std::shared_ptr<RowSource> rows_;
    sqlite3* reader_;
    sqlite3* handle_;
    std::function<qint64()> changes_;
    std::unique_ptr<OwnWritesWatch> watch_;
    QByteArray handleVersion_;
    // Stopped, and so done with rows_ but for a page, before the watch ends.
    std::unique_ptr<ThreadedRows> threaded_;
    bool first_ = true;
    qint64 checked_ = 0; // the changes taken that the query's connection was asked about
    bool otherCommitted_ = false;
};

} // namespace

std::unique_ptr<RowSource> ReadOnThread(std::unique_ptr<RowSource> rows, sqlite3* reader, sqlite3* handle,
    std::function<qint64()> changes, std::unique_ptr<OwnWritesWatch> watch)
{
    return std::make_unique<ThreadedSqliteRows>(
        std::move(rows), reader, handle, std::move(changes), std::move(watch));
}

} // namespace SqliteReads
