/*
 * Checks each table of the dictionary in short turns on the thread of the event loop. A run goes
 * through the stages in order: names create the entries, fields and keys are sorted into them by
 * format number, and then the entries are checked one by one against the catalogue. Fields have to
 * come before keys, because a key row holds only a field number that is looked up among the names
 * already read. Completion, a stop and a caught error all pass through End.
 */
#include "check/DictionaryCheck.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ResultLoader.h"

#include <QElapsedTimer>

namespace {

// How long one slice may keep the window's thread: short enough that typing and painting
// never wait noticeably, long enough that the timer's turns cost little.
constexpr int SliceMilliseconds = 30;
// Rows read between two looks at the clock.
constexpr int RowsBetweenClockReads = 256;

// This order becomes the order of the entries, and so of the checks and the findings.
const QString NamesStatement = QStringLiteral("select t_id,t_name from fmt_names order by t_name");
const QString KeysStatement = QStringLiteral("select t_fmtid,t_keynum,t_fmtfldid from fmt_keys");

} // namespace

QString AllFieldsStatement()
{
    return QStringLiteral("select t_id,t_fmtid,t_name,t_size,t_offset from fmt_fields");
}

DictionaryCheck::DictionaryCheck(QObject* parent)
    : QObject(parent), connection_(QStringLiteral("dictview/check/dictionary"))
{
    // An interval of zero fires as soon as the event loop has handled what is waiting, so slices
    // follow each other with input and painting in between.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &DictionaryCheck::Slice);
}

DictionaryCheck::~DictionaryCheck() = default;

void DictionaryCheck::Start(const QString& connectionString)
{
    // The old stream goes before the connection is asked for again and before the lists it fills
    // are emptied. A run dropped this way sends no Finished of its own.
    rows_.reset();
    timer_.stop();
    entries_.clear();
    found_.clear();
    entryOfFormat_.clear();
    fieldNames_.clear();
    rowsRead_ = 0;
    next_ = 0;
    try {
        db_ = connection_.Database(connectionString);
    } catch (const Exception& error) {
        End(error.Message());
        return;
    }
    folding_ = Dialect::UnquotedNameFolding(db_);
    Begin(Stage::Names, NamesStatement);
    // Begin ends the run itself when the statement fails; the timer must not start over an idle
    // stage.
    if (Running())
        timer_.start();
}

void DictionaryCheck::Stop()
{
    if (Running())
        End(tr("Проверка остановлена"));
}

void DictionaryCheck::End(const QString& error)
{
    // Findings still held go out first, so that the count shown at the end includes them. The
    // stage is idle before Finished is sent, so a receiver already sees Running() as false.
    Report();
    timer_.stop();
    rows_.reset();
    stage_ = Stage::Idle;
    emit Finished(error);
}

void DictionaryCheck::Begin(Stage stage, const QString& statement)
{
    stage_ = stage;
    try {
        rows_ = ResultLoader::StartStream(db_, statement, buffer_);
    } catch (const Exception& error) {
        End(error.Message());
    }
}

bool DictionaryCheck::ReadRows()
{
    buffer_.Reset(buffer_.ColumnCount());
    const bool more = rows_->Fetch(buffer_, RowsBetweenClockReads);
    // The rows are taken whatever Fetch returned, as the last batch may hold some too.
    for (int row = 0; row < buffer_.RowCount(); ++row)
        TakeRow(row);
    rowsRead_ += buffer_.RowCount();
    return more;
}

void DictionaryCheck::TakeRow(int row)
{
    // Sizes and offsets as the grids show them, so that both checks judge the same text.
    const auto number = [&](int column) { return buffer_.ValueAt(row, column).toLongLong(); };
    const auto text = [&](int column) { return buffer_.DisplayText(row, column); };
    switch (stage_) {
    case Stage::Names:
        // The size before the append is the index the new entry gets. If a format number comes
        // twice, its fields and keys go to the later entry.
        entryOfFormat_.insert(number(0), entries_.size());
        entries_.append({number(0), text(1), {}, {}});
        break;
    case Stage::Fields:
        // The name is kept even when the format is unknown, while the field itself joins an entry
        // only if its format was among the names.
        fieldNames_.insert(number(0), text(2));
        if (const auto it = entryOfFormat_.constFind(number(1)); it != entryOfFormat_.constEnd())
            entries_[*it].fields.append({text(2), text(3), text(4)});
        break;
    case Stage::Keys:
        // A null field number would convert to 0 and could find a field with that number, so it is
        // turned into an empty name first. A number without a field gives an empty name as well,
        // and CheckKeys reports both.
        if (const auto it = entryOfFormat_.constFind(number(0)); it != entryOfFormat_.constEnd())
            entries_[*it].keys.append(
                {text(1), buffer_.ValueAt(row, 2).isNull() ? QString() : fieldNames_.value(number(2))});
        break;
    case Stage::Idle:
    case Stage::Tables: break;
    }
}

void DictionaryCheck::CheckNext()
{
    const DictionaryEntry& entry = entries_[next_++];
    const Findings findings =
        CheckEntry(entry.table, entry.fields, entry.keys, ReadTableColumns(db_, entry.table, folding_), folding_);
    for (const Finding& finding : findings)
        found_.append({entry.table, entry.formatNumber, finding});
}

void DictionaryCheck::Report()
{
    if (found_.isEmpty())
        return;
    emit Found(found_);
    found_.clear();
}

void DictionaryCheck::Slice()
{
    QElapsedTimer slice;
    slice.start();
    // The clock is read between steps only: a slice does at least one batch or one table, and a
    // slow catalogue read can carry it past the limit.
    while (Running() && slice.elapsed() < SliceMilliseconds) {
        if (stage_ == Stage::Tables) {
            // Tested before a table is taken, so a dictionary without tables ends normally.
            if (next_ == entries_.size()) {
                End({});
                break;
            }
            CheckNext();
            continue;
        }
        bool more = false;
        try {
            more = ReadRows();
        } catch (const Exception& error) {
            End(error.Message());
            break;
        }
        if (more)
            continue;
        switch (stage_) {
        case Stage::Names: Begin(Stage::Fields, AllFieldsStatement()); break;
        case Stage::Fields: Begin(Stage::Keys, KeysStatement); break;
        case Stage::Keys:
            // Only the catalogue is read from here on.
            rows_.reset();
            fieldNames_.clear();
            stage_ = Stage::Tables;
            break;
        case Stage::Idle:
        case Stage::Tables: break;
        }
    }
    // A run that ended in this slice has already reported through End; progress after Finished
    // would overwrite its closing message.
    if (Running()) {
        Report();
        emit Progressed();
    }
}
