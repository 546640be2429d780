#include "platform/dataset/TADOQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/dispatch/RowSources.h"

#include <QElapsedTimer>
#include <limits>

namespace {
// A slice is short enough that keys, paints and resizes never wait for it noticeably.
constexpr int SliceMilliseconds = 15;
constexpr qsizetype RowsPerStep = 256;
// What opening reads before the window gets its first rows: more than a screen holds.
constexpr qsizetype FirstRows = 256;
constexpr int AnnounceMilliseconds = 100;
} // namespace

void TADOQuery::StartLoad(QSqlDatabase& db)
{
    loading_ = ResultLoader::StartStream(db, StatementText(), buffer_);
    columns_ = loading_->Columns();
    bool more = false;
    try {
        more = Fetch(FirstRows);
    } catch (const EDatabaseError&) {
        // The open fails, and no load of a closed query goes on.
        loading_.reset();
        throw;
    }
    if (!more) {
        loading_.reset();
        return;
    }
    loadTimer_.start();
    try {
        counting_ = RowSources::Count(db, StatementText());
    } catch (const EDatabaseError&) {
        // Without a count the status shows the rows read so far, as the load goes on.
    }
}

bool TADOQuery::TakeCount()
{
    if (!counting_ || !counting_->Finished())
        return false;
    counted_ = countUnsure_ ? std::nullopt : counting_->Rows();
    counting_.reset();
    return counted_.has_value();
}

void TADOQuery::CountOwnWrite(int rows)
{
    // A row written while the count ran may be in it or not: that count is no number.
    if (counting_)
        countUnsure_ = true;
    else if (counted_)
        *counted_ += rows;
}

std::optional<qint64> TADOQuery::CountedRows() const
{
    if (!loading_ || !counted_ || loadSawChanges_ || *counted_ < buffer_.RowCount())
        return std::nullopt;
    return counted_;
}

bool TADOQuery::Fetch(qsizetype maxRows)
{
    const bool more = loading_->Fetch(buffer_, maxRows);
    loadSawChanges_ = loadSawChanges_ || loading_->ChangedWhileRead();
    return more;
}

bool TADOQuery::FetchFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (more && clock.elapsed() < milliseconds)
        more = Fetch(RowsPerStep);
    return more;
}

bool TADOQuery::ReadOn(int milliseconds)
{
    try {
        return FetchFor(milliseconds);
    } catch (const EDatabaseError&) {
        // A load that fails keeps its rows and says so through LoadCut(); no box: F5 is silent.
        loadCut_ = true;
        return false;
    }
}

void TADOQuery::LoadSlice()
{
    if (!loading_)
        return;
    // Taken before the slice reads: a slice that reads the last rows ends the count with the load.
    const bool counted = TakeCount();
    const bool sawChanges = loadSawChanges_;
    if (!ReadOn(SliceMilliseconds))
        DropLoad();
    // Each news of rows costs the views a relayout and a repaint: they hear of new rows a few
    // times a second, which a moving scroll bar and count show as smoothly. A count that came
    // in, or another client's change that makes it no count of the rows read, is told at once.
    if (!loading_ || counted || loadSawChanges_ != sawChanges || announced_.elapsed() >= AnnounceMilliseconds)
        AnnounceRows();
}

void TADOQuery::AnnounceRows()
{
    const int first = rows_;
    rows_ = buffer_.RowCount();
    announced_.start();
    if (rows_ > first)
        emit RowsAppended(first, rows_ - 1);
    if (current_ < 0 && rows_ > 0)
        SetCurrent(0);
    emit LoadingChanged();
}

void TADOQuery::FinishLoad()
{
    ReadOn(std::numeric_limits<int>::max());
    DropLoad();
    AnnounceRows();
}

void TADOQuery::DropLoad()
{
    counting_.reset();
    loading_.reset();
    loadTimer_.stop();
}

void TADOQuery::StopLoading()
{
    if (!loading_)
        return;
    DropLoad();
    loadCut_ = true;
    // The rows read so far are kept, and shown.
    AnnounceRows();
}
