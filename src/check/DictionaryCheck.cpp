#include "check/DictionaryCheck.h"

#include "platform/core/Exceptions.h"

#include <QElapsedTimer>
#include <QSqlError>

namespace {

// How long one slice may keep the window's thread: short enough that typing and painting
// never wait noticeably, long enough that the timer's turns cost little.
constexpr int SliceMilliseconds = 30;
// Rows read between two looks at the clock.
constexpr int RowsBetweenClockReads = 256;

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
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &DictionaryCheck::Slice);
}

DictionaryCheck::~DictionaryCheck() = default;

void DictionaryCheck::Start(const QString& connectionString)
{
    query_.reset();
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
    Report();
    timer_.stop();
    query_.reset();
    stage_ = Stage::Idle;
    emit Finished(error);
}

void DictionaryCheck::Begin(Stage stage, const QString& statement)
{
    stage_ = stage;
    query_ = std::make_unique<QSqlQuery>(db_);
    query_->setForwardOnly(true);
    if (!query_->exec(statement))
        End(query_->lastError().text());
}

bool DictionaryCheck::ReadRow()
{
    if (!query_->next())
        return false;
    ++rowsRead_;
    const QSqlQuery& q = *query_;
    switch (stage_) {
    case Stage::Names:
        entryOfFormat_.insert(q.value(0).toLongLong(), entries_.size());
        entries_.append({q.value(0).toLongLong(), q.value(1).toString(), {}, {}});
        break;
    case Stage::Fields:
        fieldNames_.insert(q.value(0).toLongLong(), q.value(2).toString());
        if (const auto it = entryOfFormat_.constFind(q.value(1).toLongLong()); it != entryOfFormat_.constEnd())
            entries_[*it].fields.append({q.value(2).toString(), q.value(3).toString(), q.value(4).toString()});
        break;
    case Stage::Keys:
        if (const auto it = entryOfFormat_.constFind(q.value(0).toLongLong()); it != entryOfFormat_.constEnd())
            entries_[*it].keys.append(
                {q.value(1).toString(), q.isNull(2) ? QString() : fieldNames_.value(q.value(2).toLongLong())});
        break;
    case Stage::Idle:
    case Stage::Tables: break;
    }
    return true;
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
    while (Running() && slice.elapsed() < SliceMilliseconds) {
        if (stage_ == Stage::Tables) {
            if (next_ == entries_.size()) {
                End({});
                break;
            }
            CheckNext();
            continue;
        }
        int rows = 0;
        while (rows < RowsBetweenClockReads && ReadRow())
            ++rows;
        if (rows == RowsBetweenClockReads)
            continue;
        if (query_->lastError().isValid()) {
            End(query_->lastError().text());
            break;
        }
        switch (stage_) {
        case Stage::Names: Begin(Stage::Fields, AllFieldsStatement()); break;
        case Stage::Fields: Begin(Stage::Keys, KeysStatement); break;
        case Stage::Keys:
            // Only the catalogue is read from here on.
            query_.reset();
            fieldNames_.clear();
            stage_ = Stage::Tables;
            break;
        case Stage::Idle:
        case Stage::Tables: break;
        }
    }
    if (Running()) {
        Report();
        emit Progressed();
    }
}
