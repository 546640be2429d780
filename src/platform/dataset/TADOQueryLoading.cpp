#include "platform/dataset/TADOQuery.h"

#include "platform/core/Exceptions.h"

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
    if (more)
        loadTimer_.start();
    else
        loading_.reset();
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
    if (!ReadOn(SliceMilliseconds))
        DropLoad();
    // Each news of rows costs the views a relayout and a repaint: they hear of new rows a few
    // times a second, which a moving scroll bar and count show as smoothly.
    if (!loading_ || announced_.elapsed() >= AnnounceMilliseconds)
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
