#include "platform/sql/ThreadedRows.h"

#include "platform/core/Application.h"
#include "platform/sql/BackgroundWork.h"
#include "platform/sql/RetiredThreads.h"

namespace {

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
