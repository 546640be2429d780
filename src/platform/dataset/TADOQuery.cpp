/*
 * Keeps the result of one query as a list of rows with a current one, which views follow through
 * signals. Open reads the result whole or starts an incremental load, then builds the fields;
 * Close empties everything again. Row numbers run over three stretches: rows_ in buffer_, gap_
 * rows that are not at hand, and ahead_ rows in last_; PlaceOf tells which one a row falls in.
 * Moves call CheckBrowseMode before they change the current row, and between DisableControls and
 * EnableControls signals are only noted.
 */
#include "platform/dataset/TADOQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ResultLoader.h"
#include "platform/sql/dispatch/Connect.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <utility>

TADOQuery::TADOQuery(const QString& name, QObject* parent) : TADOQuery(name, RecordBuffer::DefaultResidence(), parent)
{ }

// The object's address in the connection name keeps two queries of the same name from sharing a
// connection.
TADOQuery::TADOQuery(const QString& name, const RecordBuffer::Residence& residence, QObject* parent)
    : QObject(parent),
      name_(name),
      connectionName_(QStringLiteral("dictview/%1/%2").arg(name).arg(quintptr(this), 0, 16)),
      buffer_(residence)
{
    setObjectName(name);
    // A zero interval fires whenever the event loop has nothing else waiting, so slices of a load
    // run between the user's actions.
    loadTimer_.setInterval(0);
    connect(&loadTimer_, &QTimer::timeout, this, &TADOQuery::LoadSlice);
}

TADOQuery::~TADOQuery()
{
    // The load's statement goes before the connection it runs on; no view hears of it.
    DropLoad();
    DropConnection();
}

QString TADOQuery::StatementText() const
{
    return sql_.join(u'\n');
}

void TADOQuery::DropConnection()
{
    Connections::Disconnect(ConnectionName());
}

void TADOQuery::CloseConnection()
{
    if (active_)
        throw EDatabaseError(
            QCoreApplication::translate("Dataset", "%1: Cannot close the connection of an open dataset").arg(name_));
    DropConnection();
}

void TADOQuery::SetConnectionString(const QString& connectionString)
{
    // Setting the same string again is accepted even while open, and keeps the connection.
    if (connectionString == connectionString_)
        return;
    if (active_)
        throw EDatabaseError(
            QCoreApplication::translate("Dataset", "%1: Cannot change the connection string of an open dataset")
                .arg(name_));
    DropConnection();
    connectionString_ = connectionString;
}

void TADOQuery::SQLClear()
{
    // The text changes only on a closed dataset, so rows on view do not outlive the statement they
    // came from.
    Close();
    sql_.clear();
}

void TADOQuery::SQLAdd(const QString& line)
{
    Close();
    sql_.append(line);
}

void TADOQuery::Open()
{
    if (active_)
        return;
    loadCut_ = false;
    loadSawChanges_ = false;
    counted_.reset();
    countUnsure_ = false;
    ForgetLastRows();
    // If this throws, active_ is still false and the dataset stays closed, without a signal.
    Connections::RunReconnectingOnce(ConnectionName(), connectionString_, [this](QSqlDatabase& db) {
        if (!incremental_) {
            columns_ = ResultLoader::Load(db, StatementText(), buffer_);
            return;
        }
        StartLoad(db);
    });
    fields_.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
        fields_.push_back(std::make_unique<TField>(*this, int(i), columns_[i].name, columns_[i].numeric,
                                                   columns_[i].displayWidth));
    statement_.reset();
    baseColumns_.reset();
    target_.reset();
    active_ = true;
    state_ = TDataSetState::dsBrowse;
    rows_ = buffer_.RowCount();
    announced_.start();
    // -1 stands for no current row, which RecNo reports as 0.
    current_ = rows_ > 0 ? 0 : -1;
    // Sent after the state is complete, since a directly connected slot reads the dataset at once.
    NotifyActiveChanged();
    emit LoadingChanged();
}

void TADOQuery::Close()
{
    if (!active_)
        return;
    // Comes first, while rows and fields still exist; if it throws, the dataset stays open.
    CheckBrowseMode();
    // The rows go with the result: the views are not first told of rows about to be dropped.
    DropLoad();
    loadCut_ = false;
    loadSawChanges_ = false;
    active_ = false;
    state_ = TDataSetState::dsInactive;
    fields_.clear();
    columns_.clear();
    buffer_.Reset(0);
    ForgetLastRows();
    rows_ = 0;
    current_ = -1;
    NotifyActiveChanged();
}

void TADOQuery::CheckActive() const
{
    if (!active_)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
}

TField* TADOQuery::Fields(int index) const
{
    // Null for an index out of range, which MoveField uses as its range check.
    return index >= 0 && index < FieldCount() ? fields_[size_t(index)].get() : nullptr;
}

TField* TADOQuery::FindField(const QString& name) const
{
    // Oracle folds unquoted aliases to upper case, so names match whatever their case.
    for (const auto& field : fields_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TADOQuery::FieldByName(const QString& name) const
{
    CheckActive();
    if (TField* field = FindField(name))
        return field;
    throw EDatabaseError(QCoreApplication::translate("Dataset", "%1: Field '%2' not found").arg(name_, name));
}

void TADOQuery::MoveField(int from, int to)
{
    if (from == to || !Fields(from) || !Fields(to))
        return;
    auto field = std::move(fields_[size_t(from)]);
    fields_.erase(fields_.begin() + from);
    // The target position counts after the removal: moving 0 to 2 in A B C D gives B C A D.
    fields_.insert(fields_.begin() + to, std::move(field));
    NotifyFieldsChanged();
}

int TADOQuery::RecordCount() const
{
    CheckActive();
    return rows_ + gap_ + ahead_;
}

void TADOQuery::ForgetLastRows()
{
    last_.Reset(0);
    ahead_ = 0;
    gap_ = 0;
    lastFetched_ = false;
    lastReachedAt_.reset();
}

// With rows_ 100, gap_ 50 and ahead_ 20, row 99 is in buffer_, row 149 has no buffer, and row 150
// is row 0 of last_. DisplayText shows a row without a buffer as blank.
TADOQuery::RowPlace TADOQuery::PlaceOf(int row) const
{
    if (row < rows_)
        return {&buffer_, row};
    if (row < rows_ + gap_)
        return {nullptr, -1};
    return {&last_, row - rows_ - gap_};
}

int TADOQuery::RecNo() const
{
    return current_ + 1;
}

void TADOQuery::NotifyActiveChanged()
{
    // A flag rather than a count, so many changes while disabled end in one signal.
    if (disableCount_ > 0)
        activeDeferred_ = true;
    else
        emit ActiveChanged();
}

void TADOQuery::NotifyFieldsChanged()
{
    if (disableCount_ > 0)
        fieldsDeferred_ = true;
    else
        emit FieldsChanged();
}

void TADOQuery::NotifyCurrentRow()
{
    if (disableCount_ > 0)
        moveDeferred_ = true;
    else
        emit CurrentRowChanged(current_);
}

void TADOQuery::SetCurrent(int row)
{
    if (row == current_)
        return;
    current_ = row;
    NotifyCurrentRow();
}

void TADOQuery::SetRecNo(int recNo)
{
    CheckActive();
    // With an unchanged new row at index 3, record number 6 gives row 5, which becomes 4. This is
    // settled before CheckBrowseMode, which may end the insert state tested here.
    int row = recNo - 1;
    // A view counts the new row that leaving it unchanged is about to drop.
    if (state_ == TDataSetState::dsInsert && !Modified() && row > current_)
        --row;
    CheckBrowseMode();
    // The count is taken after CheckBrowseMode, as dropping a new row alters it. A number out of
    // range leaves the current row alone.
    if (row >= 0 && row < RecordCount())
        SetCurrent(row);
}

void TADOQuery::First()
{
    FindFirst();
}

void TADOQuery::Next()
{
    FindNext();
}

bool TADOQuery::FindFirst()
{
    CheckActive();
    CheckBrowseMode();
    if (RecordCount() == 0)
        return false;
    SetCurrent(0);
    return true;
}

bool TADOQuery::FindNext()
{
    CheckActive();
    CheckBrowseMode();
    if (current_ + 1 >= RecordCount())
        return false;
    SetCurrent(current_ + 1);
    return true;
}

void TADOQuery::DisableControls()
{
    ++disableCount_;
}

void TADOQuery::EnableControls()
{
    // Calls nest, so only the one that brings the count to 0 sends signals; a surplus call does
    // nothing.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // New rows and fields include whatever happened to the fields meanwhile.
    const bool fieldsChanged = std::exchange(fieldsDeferred_, false);
    // Each flag is cleared before its signal goes out, so a slot that disables and enables again
    // does not send it twice.
    if (std::exchange(activeDeferred_, false))
        emit ActiveChanged();
    else if (fieldsChanged)
        emit FieldsChanged();
    // Several moves give one signal, carrying the row that is current now.
    if (std::exchange(moveDeferred_, false))
        emit CurrentRowChanged(current_);
}

const QVariant* TADOQuery::EditedValue(int row, int column) const
{
    // The pointer returned leads into the pending change, so it must not be kept beyond it.
    if (!pending_ || pending_->row != row)
        return nullptr;
    const auto& value = pending_->changed[size_t(column)];
    return value ? &*value : nullptr;
}

QString TADOQuery::DisplayText(int row, int column) const
{
    // An edited cell shows its new value before it is written; the buffer still holds the old one.
    if (const QVariant* edited = EditedValue(row, column))
        return edited->toString();
    const RowPlace place = PlaceOf(row);
    return place.buffer ? place.buffer->DisplayText(place.row, column) : QString();
}
