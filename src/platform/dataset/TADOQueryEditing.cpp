/*
 * Edits one row at a time through a pending change, which keeps the row's original values beside
 * the typed ones. Edit or Insert creates it, SetFieldValue fills it, and Post or Cancel ends it
 * and returns the query to browsing. Post writes to the database first and only then updates the
 * buffer, while an insert's empty row enters the buffer at once and Cancel has to take it out
 * again. Delete skips the pending change and writes directly.
 */
#include "platform/dataset/TADOQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/RowWriter.h"
#include "platform/sql/dispatch/Connect.h"

#include <QCoreApplication>
#include <algorithm>

const UpdatableStatement& TADOQuery::Statement() const
{
    if (!statement_)
        statement_ = UpdatableStatement::Parse(StatementText());
    return *statement_;
}

const std::vector<std::optional<UpdatableStatement::Identifier>>& TADOQuery::BaseColumns() const
{
    if (!baseColumns_) {
        QStringList names;
        for (const auto& column : columns_)
            names << column.name;
        // One entry per loaded column, in the order of columns_; an entry without a value marks a
        // column that cannot be written back.
        baseColumns_ = Statement().BaseColumns(names);
    }
    return *baseColumns_;
}

bool TADOQuery::CanModifyColumn(int column) const
{
    return active_ && BaseColumns()[size_t(column)].has_value();
}

bool TADOQuery::CanModify() const
{
    if (!active_)
        return false;
    const auto& columns = BaseColumns();
    return std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.has_value(); });
}

void TADOQuery::CheckNotEmpty() const
{
    if (current_ < 0)
        throw EDatabaseError(
            QCoreApplication::translate("Dataset", "%1: Cannot perform this operation on an empty dataset").arg(name_));
}

void TADOQuery::CheckRowEditable() const
{
    // A query without a current row passes, so Insert works on an empty result; Edit and Delete
    // call CheckNotEmpty first.
    if (current_ >= 0 && !RowEditable(current_))
        throw EDatabaseError(QCoreApplication::translate("Dataset",
            "%1: The row is not read yet: it is shown ahead of the load and can be changed once the load has read it")
                                 .arg(name_));
}

void TADOQuery::CheckUpdatable() const
{
    if (!CanModify())
        throw EDatabaseError(
            QCoreApplication::translate("Dataset", "%1: Cannot modify a read-only dataset").arg(name_));
}

// Runs step until it succeeds or the handler gives up, so step must bear being repeated. Without a
// handler the action stays daFail and the caught error goes on unchanged; daAbort replaces it with
// EAbort. Exceptions of other types bypass the handler.
template <class Step>
void TADOQuery::WithErrorEvent(const ErrorEvent& event, Step&& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const EDatabaseError& error) {
            TDataAction action = TDataAction::daFail;
            if (event)
                event(this, error, action);
            if (action == TDataAction::daRetry)
                continue;
            if (action == TDataAction::daAbort)
                throw EAbort();
            throw;
        }
    }
}

PendingChange TADOQuery::ChangeOf(PendingChange::Operation operation, int row) const
{
    PendingChange change;
    change.operation = operation;
    change.row = row;
    // An empty slot means nothing was typed into that column; a slot holding a null QVariant means
    // it was set to null.
    change.changed.resize(columns_.size());
    change.original.reserve(columns_.size());
    for (int c = 0; c < int(columns_.size()); ++c)
        change.original.push_back(operation == PendingChange::Operation::Insert ? QVariant() : buffer_.ValueAt(row, c));
    return change;
}

void TADOQuery::Edit()
{
    CheckActive();
    // An edit or insert under way is kept, which lets SetFieldValue call this before each value.
    if (state_ != TDataSetState::dsBrowse)
        return;
    WithErrorEvent(OnEditError, [this] {
        CheckNotEmpty();
        CheckRowEditable();
        CheckUpdatable();
    });
    pending_ = ChangeOf(PendingChange::Operation::Update, current_);
    state_ = TDataSetState::dsEdit;
    emit StateChanged();
}

void TADOQuery::SetFieldValue(const TField& field, QVariant value)
{
    CheckActive();
    field.CheckCanModify();
    Edit();
    pending_->changed[size_t(field.Column())] = std::move(value);
    emit RowChanged(pending_->row);
}

void TADOQuery::InsertBufferRow(int row)
{
    // Views are told before and after the change, and rows_ moves together with the buffer between
    // the two signals.
    emit RowInserting(row);
    buffer_.InsertRow(row);
    ++rows_;
    emit RowInserted(row);
}

// Removing row 2 of rows 0 to 2 makes row 1 current; removing the only row gives -1, no current
// row.
void TADOQuery::RemoveBufferRow(int row)
{
    emit RowRemoving(row);
    buffer_.RemoveRow(row);
    --rows_;
    emit RowRemoved(row);
    // The row after the removed one takes its place, or the last when it was the last.
    current_ = std::min(row, rows_ - 1);
    NotifyCurrentRow();
}

void TADOQuery::Insert()
{
    CheckActive();
    CheckBrowseMode();
    CheckRowEditable();
    CheckUpdatable();
    // Worked out after CheckBrowseMode, which may remove an unposted row and move current_. An
    // empty query has current_ at -1, so its first row goes in at 0.
    const int row = std::max(current_, 0);
    pending_ = ChangeOf(PendingChange::Operation::Insert, row);
    state_ = TDataSetState::dsInsert;
    InsertBufferRow(row);
    current_ = row;
    NotifyCurrentRow();
    emit StateChanged();
}

void TADOQuery::Write(const PendingChange& change)
{
    // A load that would meet the row written among its rows still to come reads them first,
    // so that the row shows once.
    if (loading_ && loading_->SeesOwnWrites())
        FinishLoad();
    try {
        Connections::RunReconnectingOnce(ConnectionName(), connectionString_, [this, &change](QSqlDatabase& db) {
            if (!target_)
                target_ = WriteTarget::Resolve(db, Statement(), BaseColumns(), columns_);
            RowWriter(db, *target_, columns_).Write(change, stored_);
        });
    } catch (const RowWriter::CommitUnanswered& unanswered) {
        // The commit may have taken effect, so its outcome is checked over a new connection;
        // writing again could store an insert twice.
        RowWriter::Confirm(
            unanswered.Check(), [this] { return Connections::Reconnect(ConnectionName(), connectionString_); });
    }
}

void TADOQuery::TakeStoredRow(const PendingChange& change)
{
    if (stored_.RowCount() == 1) {
        // What the database stored, with what it assigned (a serial key, a default, padding).
        const std::vector<int> writable = target_->Writable();
        // Column j of stored_ belongs to the j-th writable column: with writable columns 0 and 2,
        // stored cell 1 goes to buffer column 2. Other columns keep their buffer values.
        for (size_t j = 0; j < writable.size(); ++j)
            buffer_.CopyCell(change.row, writable[j], stored_, 0, int(j));
        return;
    }
    // With no row read back, only the typed values are copied.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (const auto& value = change.changed[c])
            buffer_.SetValue(change.row, int(c), *value, columns_[c].numeric);
}

void TADOQuery::Post()
{
    CheckActive();
    if (!pending_)
        return;
    if (!pending_->Modified()) {
        Cancel();
        return;
    }
    // When this throws, pending_ and state_ are untouched, so the typed values remain and the row
    // can be posted again or cancelled.
    WithErrorEvent(OnPostError, [this] { Write(*pending_); });
    if (pending_->operation == PendingChange::Operation::Insert)
        CountOwnWrite(1);
    const int row = pending_->row;
    TakeStoredRow(*pending_);
    pending_.reset();
    state_ = TDataSetState::dsBrowse;
    emit RowChanged(row);
    emit StateChanged();
}

void TADOQuery::Cancel()
{
    if (!pending_)
        return;
    // Moved out before any signal, so views that repaint no longer find the typed values, while
    // the row and operation are still at hand.
    const PendingChange change = std::move(*pending_);
    pending_.reset();
    state_ = TDataSetState::dsBrowse;
    if (change.operation == PendingChange::Operation::Insert)
        RemoveBufferRow(change.row);
    else
        emit RowChanged(change.row);
    emit StateChanged();
}

void TADOQuery::CheckBrowseMode()
{
    if (Modified())
        Post();
    else
        Cancel();
}

void TADOQuery::Delete()
{
    CheckActive();
    // Deleting a new row only drops it; an edit in progress is given up with its row.
    const bool inserting = state_ == TDataSetState::dsInsert;
    // Cancel sets the state back to dsBrowse, so whether this was an insert has to be noted before
    // it.
    Cancel();
    if (inserting)
        return;
    CheckNotEmpty();
    CheckRowEditable();
    CheckUpdatable();
    // The row leaves the buffer only after the write succeeds. A load finished inside Write does
    // not move current_, since this row is already among those read.
    Write(ChangeOf(PendingChange::Operation::Delete, current_));
    CountOwnWrite(-1);
    RemoveBufferRow(current_);
}
