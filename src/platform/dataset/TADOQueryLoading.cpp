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
// The last rows shown ahead of a load: more than a tall window shows.
constexpr qsizetype LastRows = 256;
} // namespace

void TADOQuery::StartLoad(QSqlDatabase& db)
{
    loading_ = ResultLoader::StartStream(db, StatementText(), buffer_);
    taken_ = 0;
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
    bool more = Take(maxRows);
    // The load that reaches the last rows shown ahead reads through them at once: its own rows
    // then take their places, and the rows shown stay where they are.
    const qsizetype missing = lastReachedAt_ ? *lastReachedAt_ + last_.RowCount() - buffer_.RowCount() : 0;
    if (more && missing > 0)
        more = Take(missing);
    loadSawChanges_ = loadSawChanges_ || loading_->ChangedWhileRead();
    return more;
}

bool TADOQuery::Take(qsizetype maxRows)
{
    const int before = buffer_.RowCount();
    const bool more = loading_->Fetch(buffer_, maxRows);
    const int taken = buffer_.RowCount() - before;
    // The load tells the place of the first last row among its own rows, which a read ahead
    // may know before they are taken; the user's inserts and deletes move the buffer's rows.
    if (last_.RowCount() > 0 && !lastReachedAt_)
        if (const std::optional<qint64> reached = loading_->LastReachedAt(); reached && *reached < taken_ + taken)
            lastReachedAt_ = before + int(*reached - taken_);
    taken_ += taken;
    return more;
}

bool TADOQuery::FetchFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int before = buffer_.RowCount();
        if (!Fetch(RowsPerStep))
            return false;
        // Fewer rows than asked means none are ready yet: the slice ends rather than wait for
        // them, so that the window answers while the database reads on.
        if (buffer_.RowCount() - before < RowsPerStep || clock.elapsed() >= milliseconds)
            return true;
    }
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

int TADOQuery::GapRows() const
{
    if (last_.RowCount() == 0)
        return 0;
    if (const std::optional<qint64> counted = CountedRows())
        return int(std::max<qint64>(0, *counted - buffer_.RowCount() - last_.RowCount()));
    return 1;
}

void TADOQuery::AnnounceRows()
{
    const int first = rows_;
    const int shown = rows_ + gap_ + ahead_;
    const int aheadFrom = rows_ + gap_;
    // The last rows shown ahead go once the load has read through them, or with the load.
    const std::optional<int> handedOver = lastReachedAt_;
    const bool dropped = last_.RowCount() > 0 && (handedOver || !loading_);
    if (dropped) {
        last_.Reset(0);
        lastReachedAt_.reset();
    }
    rows_ = buffer_.RowCount();
    gap_ = GapRows();
    ahead_ = last_.RowCount();
    announced_.start();
    const int now = rows_ + gap_ + ahead_;
    // Rows come and go where the rows read end, so that the rows shown ahead keep their place
    // from the end.
    if (now > shown)
        emit RowsAppended(first, first + now - shown - 1);
    else if (now < shown)
        emit RowsDropped(first, first + shown - now - 1);
    const int readFrom = first + std::max(0, now - shown);
    if (rows_ > readFrom)
        emit RowsLoaded(readFrom, rows_ - 1);
    if (current_ >= first && now > 0)
        SetCurrent(std::clamp(MovedCurrent(first, aheadFrom, now - shown, handedOver, dropped), 0, now - 1));
    if (current_ < 0 && rows_ > 0)
        SetCurrent(0);
    emit LoadingChanged();
}

int TADOQuery::MovedCurrent(int read, int aheadFrom, int added, std::optional<int> handedOver, bool dropped) const
{
    // A row shown ahead whose place the load's own rows took is current there; a row not read
    // gives way to the first row read in its stead.
    if (handedOver)
        return current_ >= aheadFrom ? *handedOver + current_ - aheadFrom : std::min(current_, *handedOver - 1);
    // A load stopped short of the current row leaves the last row read current.
    if (dropped)
        return rows_ - 1;
    // Otherwise it keeps its place from the end, as the rows shown ahead do.
    return std::max(current_ + added, read);
}

void TADOQuery::Last()
{
    CheckActive();
    CheckBrowseMode();
    if (loading_ && !lastFetched_) {
        lastFetched_ = true;
        last_.Reset(int(columns_.size()));
        try {
            if (!loading_->FetchLast(last_, LastRows))
                last_.Reset(0);
        } catch (const EDatabaseError&) {
            // Without them the last row read is the last row shown, as without a load.
            last_.Reset(0);
        }
        AnnounceRows();
    }
    if (RecordCount() > 0)
        SetCurrent(RecordCount() - 1);
}

void TADOQuery::FinishLoad()
{
    while (ReadOn(std::numeric_limits<int>::max())) {
    }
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
