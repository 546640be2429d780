#include "platform/sql/ThreadedRows.h"

#include "platform/core/Application.h"
#include "platform/sql/BackgroundWork.h"
#include "platform/sql/RetiredThreads.h"

namespace {

// Handed-over rows the window has not yet taken before the load's thread waits: the load
// holds little more of the result than the database does.
constexpr size_t HandoversAhead = 16;
// How long a fetch with nothing to take waits for the load's thread, so that a window waiting
// for the database sleeps instead of spinning, yet never waits noticeably. Only a fetch after
// one that found too few rows waits: a window that takes rows as they come would otherwise
// wait for each next batch in turn.
constexpr std::chrono::milliseconds WaitForRows(2);

// The load's thread: everything it does with the database, from its first row to its last.
void Load(const std::shared_ptr<RowHandover>& handover, const ThreadedRows::Read& read)
{
    BackgroundWork::YieldToTheWindow();
    std::optional<EDatabaseError> error;
    try {
        read(*handover);
    } catch (const EDatabaseError& e) {
        error = e;
    } catch (const std::exception& e) {
        error = EDatabaseError(QString::fromLocal8Bit(e.what()));
    }
    // The database has freed what it held; merged here, before the window hears that the
    // load ended and drops the buffers this thread made.
    Application::MergeFreedBlocks();
    handover->End(std::move(error));
}

} // namespace

std::unique_ptr<RecordBuffer> RowHandover::EmptyRows(int columns)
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

bool RowHandover::Deliver(std::unique_ptr<RecordBuffer> rows, qint64 changes)
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || ready_.size() < HandoversAhead; });
        if (stopped_)
            return false;
        ready_.push_back({std::move(rows), changes});
    }
    // Told once the lock is free: a woken window would otherwise wait for this thread, which
    // yields the processor to everything else, to let go of it.
    changed_.notify_all();
    return true;
}

bool RowHandover::Pump(RowSource& source, qsizetype batchRows, const std::function<qint64()>& seen)
{
    const std::function<qint64()> changes = seen ? seen : [&] { return qint64(source.ChangedWhileRead()); };
    const int columns = int(source.Columns().size());
    for (bool more = true; more;) {
        std::unique_ptr<RecordBuffer> rows = EmptyRows(columns);
        try {
            more = source.Fetch(*rows, batchRows);
        } catch (const EDatabaseError&) {
            // The whole rows read before the error are kept, as any load that fails keeps them.
            Deliver(std::move(rows), changes());
            throw;
        }
        if (!Deliver(std::move(rows), changes()))
            return false;
    }
    const std::lock_guard lock(mutex_);
    affected_ = source.AffectedRows();
    return true;
}

void RowHandover::SetCancel(std::function<void()> cancel)
{
    const std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
}

bool RowHandover::Stopped() const
{
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void RowHandover::End(std::optional<EDatabaseError> error)
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

RowHandover::Batch RowHandover::Take(std::chrono::milliseconds wait)
{
    Batch batch;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return ended_ || !ready_.empty(); });
        if (ready_.empty())
            return {};
        batch = std::move(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
    return batch;
}

void RowHandover::Recycle(std::unique_ptr<RecordBuffer> rows)
{
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(rows));
}

bool RowHandover::Drained() const
{
    const std::lock_guard lock(mutex_);
    return ended_ && ready_.empty();
}

std::optional<EDatabaseError> RowHandover::Error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

qint64 RowHandover::AffectedRows() const
{
    const std::lock_guard lock(mutex_);
    return affected_;
}

void RowHandover::Stop()
{
    std::unique_lock lock(mutex_);
    stopped_ = true;
    if (cancel_)
        cancel_();
    ready_.clear();
    spare_.clear();
    lock.unlock();
    changed_.notify_all();
}

bool RowHandover::Ended() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}

ThreadedRows::ThreadedRows(std::vector<ResultColumn> columns, Read read, Raise raise)
    : handover_(std::make_shared<RowHandover>()), raise_(std::move(raise))
{
    columns_ = std::move(columns);
    thread_ = std::thread(Load, handover_, std::move(read));
}

ThreadedRows::~ThreadedRows()
{
    handover_->Stop();
    RetiredThreads::Add(std::move(thread_), [handover = std::move(handover_)] { return handover->Ended(); });
}

bool ThreadedRows::Fetch(RecordBuffer& buffer, qsizetype maxRows)
{
    qsizetype n = 0;
    while (n < maxRows) {
        if (rows_ && next_ < rows_->RowCount()) {
            buffer.AppendRow(*rows_, next_++);
            ++n;
            continue;
        }
        if (rows_)
            handover_->Recycle(std::move(rows_));
        next_ = 0;
        // A read that ends on a whole batch hands over a last one without rows.
        RowHandover::Batch batch =
            handover_->Take(n == 0 && starved_ ? WaitForRows : std::chrono::milliseconds(0));
        if (!batch.rows)
            break;
        rows_ = std::move(batch.rows);
        // Told once the window holds rows read after the change.
        changes_ = std::max(changes_, batch.changes);
    }
    starved_ = n < maxRows;
    if (rows_ || !handover_->Drained())
        return true;
    if (const std::optional<EDatabaseError> error = handover_->Error())
        throw raise_(*error);
    return false;
}
