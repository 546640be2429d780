#include "platform/sql/odbc/OdbcRowSource.h"

#include "platform/core/Application.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/RetiredThreads.h"
#include "platform/sql/odbc/OdbcLink.h"
#include "platform/sql/odbc/OdbcThreadConnection.h"
#include "platform/sql/odbc/OdbcValues.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sqlext.h>
#include <thread>

using namespace OdbcReads;

namespace {

// Rows the load's thread hands over at a time: few enough that the first come soon when the
// driver gives rows as they arrive, enough that handing over costs nothing beside reading.
constexpr qsizetype HandoverRows = 256;
// Handed-over rows the window has not yet taken before the load's thread waits: the load
// holds little more of the result than the driver does.
constexpr size_t HandoversAhead = 16;
// How long a fetch with nothing to take waits for the load's thread, so that a window waiting
// for the driver sleeps instead of spinning, yet never waits noticeably.
constexpr std::chrono::milliseconds WaitForRows(2);

// What the load's thread and the window's thread share: the rows read and not yet taken, the
// statement a stop cancels, and how the load ended.
class Handover {
public:
    // On the load's thread.
    std::unique_ptr<RecordBuffer> EmptyRows(int columns)
    {
        std::unique_ptr<RecordBuffer> rows;
        {
            const std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                rows = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!rows)
            rows = std::make_unique<RecordBuffer>();
        rows->Reset(columns);
        return rows;
    }
    // Waits while the window has enough rows ahead; false once the load is stopped.
    bool Deliver(std::unique_ptr<RecordBuffer> rows)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || ready_.size() < HandoversAhead; });
        if (stopped_)
            return false;
        ready_.push_back(std::move(rows));
        changed_.notify_all();
        return true;
    }
    // The statement that a stop cancels while it runs; none once it is about to be freed.
    void Publish(SQLHSTMT statement)
    {
        const std::lock_guard lock(mutex_);
        statement_ = statement;
    }
    bool Stopped() const
    {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }
    void End(std::optional<Diagnosis> error, qint64 affected)
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = std::move(error);
        affected_ = affected;
        changed_.notify_all();
    }

    // On the window's thread.
    // The next rows read, waiting up to wait for them; none when none came.
    std::unique_ptr<RecordBuffer> Take(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return ended_ || !ready_.empty(); });
        if (ready_.empty())
            return nullptr;
        std::unique_ptr<RecordBuffer> rows = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return rows;
    }
    void Recycle(std::unique_ptr<RecordBuffer> rows)
    {
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(rows));
    }
    // Whether every row read has been taken and the load's thread is done with the driver.
    bool Drained() const
    {
        const std::lock_guard lock(mutex_);
        return ended_ && ready_.empty();
    }
    std::optional<Diagnosis> Error() const
    {
        const std::lock_guard lock(mutex_);
        return error_;
    }
    qint64 AffectedRows() const
    {
        const std::lock_guard lock(mutex_);
        return affected_;
    }
    // Cancels the statement where it runs (ODBC lets another thread cancel a statement that
    // waits in the driver) and lets the load's thread go.
    void Stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        if (statement_ != SQL_NULL_HSTMT)
            SQLCancel(statement_);
        ready_.clear();
        spare_.clear();
        changed_.notify_all();
    }
    bool Ended() const
    {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<RecordBuffer>> ready_;
    std::vector<std::unique_ptr<RecordBuffer>> spare_;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    bool stopped_ = false;
    bool ended_ = false;
    std::optional<Diagnosis> error_;
    qint64 affected_ = 0;
};

// While it lives, a stop cancels the statement's run.
class Cancellable {
public:
    Cancellable(Handover& handover, SQLHSTMT statement) : handover_(handover) { handover_.Publish(statement); }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable() { handover_.Publish(SQL_NULL_HSTMT); }

private:
    Handover& handover_;
};

void ReadRows(Handover& handover, const Login& login, const QString& sql, size_t columns, qint64& affected)
{
    const ThreadConnection connection(login);
    const OdbcLink link = connection.Link(login);
    const OdbcStatement statement(link);
    std::unique_ptr<RowSource> source;
    {
        // Only the run is cancelled: a fetch ends at the next handover once the load is
        // stopped, and a driver may take a cancel between fetches for a close of the cursor.
        const Cancellable cancellable(handover, statement.Handle());
        if (handover.Stopped())
            return;
        source = OdbcRows::Run(link, statement.Handle(), sql);
    }
    if (source->Columns().size() != columns)
        throw RawError(
            QCoreApplication::translate("Sql", "The result's columns changed while the load began"), QString());
    for (bool more = true; more;) {
        std::unique_ptr<RecordBuffer> rows = handover.EmptyRows(int(columns));
        try {
            more = source->Fetch(*rows, HandoverRows);
        } catch (const EDatabaseError&) {
            // The whole rows read before the error are kept, as any load that fails keeps them.
            handover.Deliver(std::move(rows));
            throw;
        }
        if (!handover.Deliver(std::move(rows)))
            return;
    }
    affected = source->AffectedRows();
}

// The load's thread: everything it does with the driver, from login to logout.
void Load(std::shared_ptr<Handover> handover, Login login, QString sql, size_t columns)
{
    std::optional<Diagnosis> error;
    qint64 affected = 0;
    try {
        ReadRows(*handover, login, sql, columns, affected);
    } catch (const EDatabaseError& e) {
        error = Diagnosis {e.Message(), e.Code()};
    } catch (const std::exception& e) {
        error = Diagnosis {QString::fromLocal8Bit(e.what()), QString()};
    }
    // The driver has freed the result it held; merged here, before the window hears that the
    // load ended and drops the buffers this thread made.
    Application::MergeFreedBlocks();
    handover->End(std::move(error), affected);
}

// A query's rows read on a thread of their own, over a connection of their own, and taken
// by the window's thread as they come: the window never waits for the driver, also where the
// driver reads the whole result before it gives the first row.
class OdbcStream : public RowSource {
public:
    OdbcStream(const QSqlDatabase& db, std::vector<ResultColumn> columns, Login login, const QString& sql)
        : db_(db), handover_(std::make_shared<Handover>())
    {
        columns_ = std::move(columns);
        thread_ = std::thread(Load, handover_, std::move(login), sql, columns_.size());
    }
    OdbcStream(const OdbcStream&) = delete;
    OdbcStream& operator=(const OdbcStream&) = delete;
    ~OdbcStream() override
    {
        handover_->Stop();
        RetiredThreads::Add(std::move(thread_), [handover = std::move(handover_)] { return handover->Ended(); });
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        for (qsizetype n = 0; n < maxRows; ++n) {
            if (!rows_ || next_ == rows_->RowCount()) {
                if (rows_)
                    handover_->Recycle(std::move(rows_));
                next_ = 0;
                rows_ = handover_->Take(n == 0 ? WaitForRows : std::chrono::milliseconds(0));
                if (!rows_)
                    break;
            }
            buffer.AppendRow(*rows_, next_++);
        }
        if (rows_ || !handover_->Drained())
            return true;
        if (const std::optional<Diagnosis> error = handover_->Error())
            throw DatabaseErrors::Error(error->text, error->codes, db_);
        return false;
    }

    qint64 AffectedRows() const override { return handover_->AffectedRows(); }

private:
    QSqlDatabase db_;
    std::shared_ptr<Handover> handover_;
    std::thread thread_;
    // The rows taken from the load's thread, and the next of them to go into the buffer.
    std::unique_ptr<RecordBuffer> rows_;
    int next_ = 0;
};

} // namespace

namespace OdbcRows {

// The columns are told on the window's thread, so that the query opens with its fields, and a
// statement the database refuses fails there; the rows come from the load's thread. A
// statement that must run to be described is run here, as any other.
std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    const OdbcLink link = LinkOf(db);
    std::optional<std::vector<ResultColumn>> columns = Describe(link, sql);
    if (!columns)
        return Execute(db, sql, {});
    return std::make_unique<OdbcStream>(db, std::move(*columns), LoginOf(db, link), sql);
}

} // namespace OdbcRows
