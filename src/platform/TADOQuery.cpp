/*
 * A dataset over one SQL statement: Open runs it into a client-side buffer, fields read the
 * current row from there, and edits gather in pending_ until Post writes them to the database. An
 * incremental open reads a first batch at once and leaves the rest to a zero-interval timer, whose
 * slices run between the user's events. rows_ is the count the views know and may lag behind the
 * buffer until AnnounceRows. Moving, inserting and closing first settle an open edit through
 * CheckBrowseMode, which may write to the database and throw.
 */
#include "platform/TADOQuery.h"

#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"
#include "platform/ResultLoader.h"
#include "platform/RowWriter.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <cmath>
#include <utility>
#include <limits>

namespace {

QString NotAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The value is passed as shown for the
// message, so an error quotes the field's own text.
int CheckedInt(double value, const QString& shown)
{
    const double rounded = std::round(value);
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw EConvertError(NotAnInteger(shown));
    return int(rounded);
}

// A text read as an integer must be a decimal integer; blanks around it, as a fixed-width
// column pads it, are allowed.
int TextToInt(QStringView text)
{
    // " 42 " passes, "42.0" does not. The pattern is compiled once and kept.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    const QString s = text.toString();
    if (!decimal.match(s).hasMatch())
        throw EConvertError(NotAnInteger(s));
    // The pattern does not limit the number of digits, so a text too long for 64 bits is caught
    // here.
    bool ok = false;
    const qlonglong v = s.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(NotAnInteger(s));
    return int(v);
}

// A number column's text (a database decimal) rounds like a number.
int NumericTextToInt(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // What is no number at all goes to TextToInt for its error; "12.50" goes on as 12.5 and gives
    // 13.
    if (!ok)
        return TextToInt(text);
    return CheckedInt(v, text.toString());
}

} // namespace

TField::TField(TADOQuery& query, int column, QString name, bool numeric, int displayWidth)
    : query_(query), column_(column), name_(std::move(name)), numeric_(numeric), displayWidth_(displayWidth)
{
}

void TField::SetDisplayWidth(int characters)
{
    displayWidth_ = characters;
    query_.NotifyFieldsChanged();
}

// Null when the field has no unsaved value in the current row, which differs from a pointer to a
// null QVariant: that is a field edited to NULL.
const QVariant* TField::EditedValue() const
{
    return query_.EditedValue(query_.current_, column_);
}

bool TField::IsNull() const
{
    if (const QVariant* edited = EditedValue())
        return edited->isNull();
    const int row = query_.current_;
    return row < 0 || query_.buffer_.KindAt(row, column_) == RecordBuffer::Kind::Null;
}

QString TField::AsString() const
{
    const int row = query_.current_;
    return row < 0 ? QString() : query_.DisplayText(row, column_);
}

QByteArrayView TField::AsUtf8View(QByteArray& scratch) const
{
    const int row = query_.current_;
    if (row >= 0 && !EditedValue()) {
        const RecordBuffer::Kind kind = query_.buffer_.KindAt(row, column_);
        if (kind == RecordBuffer::Kind::Text || kind == RecordBuffer::Kind::NumericText) {
            const QUtf8StringView text = query_.buffer_.Utf8At(row, column_);
            return QByteArrayView(text.data(), text.size());
        }
    }
    // Numbers, nulls, edited values and a missing current row have no stored text to point into.
    // Their text is encoded into scratch, which has to outlive the returned view.
    scratch = AsString().toUtf8();
    return scratch;
}

int TField::AsInteger() const
{
    // An unsaved value hides the one in the buffer, and a null one reads as 0 like a stored NULL.
    if (const QVariant* edited = EditedValue()) {
        if (edited->isNull())
            return 0;
        return numeric_ ? NumericTextToInt(edited->toString()) : TextToInt(edited->toString());
    }
    const int row = query_.current_;
    if (row < 0)
        return 0;
    const RecordBuffer& b = query_.buffer_;
    switch (b.KindAt(row, column_)) {
    case RecordBuffer::Kind::Null: return 0;
    case RecordBuffer::Kind::Integer: {
        const std::int64_t v = b.IntegerAt(row, column_);
        // A double is exact for whole numbers up to 2^53, far beyond the range of int, so the
        // conversion cannot bring a value that is too big back into range.
        return CheckedInt(double(v), QString::number(v));
    }
    case RecordBuffer::Kind::Real: return CheckedInt(b.RealAt(row, column_), b.DisplayText(row, column_));
    case RecordBuffer::Kind::Text: return TextToInt(b.DisplayText(row, column_));
    case RecordBuffer::Kind::NumericText: return NumericTextToInt(b.DisplayText(row, column_));
    }
    return 0;
}

bool TField::CanModify() const
{
    return query_.CanModifyColumn(column_);
}

void TField::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(name_));
}

void TField::SetAsString(const QString& text)
{
    // An empty text is stored as a null value, so clearing a field sets it to NULL.
    query_.SetFieldValue(*this, text.isEmpty() ? QVariant() : QVariant(text));
}

TADOQuery::TADOQuery(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    setObjectName(name);
    // With an interval of 0 the timer fires whenever the event loop has handled what was waiting,
    // so slices alternate with input and painting.
    loadTimer_.setInterval(0);
    connect(&loadTimer_, &QTimer::timeout, this, &TADOQuery::LoadSlice);
}

TADOQuery::~TADOQuery()
{
    // The load's statement goes before the connection it runs on; no view hears of it.
    DropLoad();
    DropConnection();
}

namespace {
// A slice is short enough that keys, paints and resizes never wait for it noticeably.
constexpr int SliceMilliseconds = 15;
// The clock is looked at between steps, so a slice can overrun its time by one step of this many
// rows.
constexpr qsizetype RowsPerStep = 256;
// What opening reads before the window gets its first rows: more than a screen holds.
constexpr qsizetype FirstRows = 256;
constexpr int AnnounceMilliseconds = 100;
} // namespace

// Needs a load in progress. Returns false once the result has ended; rows land in the buffer
// without the views being told.
bool TADOQuery::FetchFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (more && clock.elapsed() < milliseconds)
        more = loading_->Fetch(buffer_, RowsPerStep);
    return more;
}

void TADOQuery::LoadSlice()
{
    if (!loading_)
        return;
    // Stays false when the fetch throws, so a failed load is dropped below just like a finished
    // one.
    bool more = false;
    try {
        more = FetchFor(SliceMilliseconds);
    } catch (const EDatabaseError&) {
        // A load that fails keeps its rows and says so through LoadCut(); no box: F5 is silent.
        loadCut_ = true;
    }
    if (!more)
        DropLoad();
    // Each news of rows costs the views a relayout and a repaint: they hear of new rows a few
    // times a second, which a moving scroll bar and count show as smoothly.
    if (!loading_ || announced_.elapsed() >= AnnounceMilliseconds)
        AnnounceRows();
}

// Publishes what the load has put into the buffer since the last time. With rows_ at 256 and 1024
// rows in the buffer, the views hear of rows 256 to 1023. Inserting or removing a row changes the
// buffer and rows_ alike, so the difference stays the number of rows not yet announced.
void TADOQuery::AnnounceRows()
{
    const int first = rows_;
    rows_ = buffer_.RowCount();
    announced_.start();
    if (rows_ > first)
        emit RowsAppended(first, rows_ - 1);
    // A dataset that had no row so far gets its first one as the current row.
    if (current_ < 0 && rows_ > 0)
        SetCurrent(0);
    emit LoadingChanged();
}

// Destroys the source and with it the running statement. It neither marks the result as cut nor
// tells the views; that is left to the callers, who differ in it.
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

QString TADOQuery::StatementText() const
{
    return sql_.join(u'\n');
}

// The address keeps two datasets of the same name on separate connections, and stays the same for
// the object's life, so DropConnection finds the connection that Open used.
QString TADOQuery::ConnectionName() const
{
    return QStringLiteral("dictview/%1/%2").arg(name_).arg(quintptr(this), 0, 16);
}

void TADOQuery::DropConnection()
{
    DatabaseBackend::Disconnect(ConnectionName());
}

void TADOQuery::CloseConnection()
{
    if (active_)
        throw EDatabaseError(QStringLiteral("%1: Cannot close the connection of an open dataset").arg(name_));
    DropConnection();
}

void TADOQuery::SetConnectionString(const QString& connectionString)
{
    if (connectionString == connectionString_)
        return;
    if (active_)
        throw EDatabaseError(QStringLiteral("%1: Cannot change the connection string of an open dataset").arg(name_));
    // The old connection belongs to the old string; the next run connects anew.
    DropConnection();
    connectionString_ = connectionString;
}

void TADOQuery::SQLClear()
{
    // Closing comes first because it may post an open edit, which still needs the old statement
    // text to find its table.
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
    DatabaseBackend::Run(ConnectionName(), connectionString_, [this](QSqlDatabase& db) {
        if (!incremental_) {
            columns_ = ResultLoader::Load(db, StatementText(), buffer_);
            return;
        }
        auto source = ResultLoader::Start(db, StatementText(), buffer_, true);
        columns_ = source->Columns();
        loading_ = std::move(source);
        // The first rows are read before Open returns, so the views start with content. The timer
        // runs only if the result goes on after them.
        if (loading_->Fetch(buffer_, FirstRows))
            loadTimer_.start();
        else
            loading_.reset();
    });
    fields_.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
        fields_.push_back(std::make_unique<TField>(*this, int(i), columns_[i].name, columns_[i].numeric,
                                                   columns_[i].displayWidth));
    // These are worked out from the statement and its columns when an edit first needs them, so a
    // new result must discard the old ones.
    statement_.reset();
    baseColumns_.reset();
    target_.reset();
    // Set after the statement has run, so one that throws leaves the dataset closed.
    active_ = true;
    state_ = TDataSetState::dsBrowse;
    rows_ = buffer_.RowCount();
    announced_.start();
    current_ = rows_ > 0 ? 0 : -1;
    NotifyActiveChanged();
    emit LoadingChanged();
}

void TADOQuery::Close()
{
    if (!active_)
        return;
    // A changed row is posted here; if that fails, the exception leaves the dataset open with the
    // edit intact.
    CheckBrowseMode();
    // The rows go with the result: the views are not first told of rows about to be dropped.
    DropLoad();
    loadCut_ = false;
    active_ = false;
    state_ = TDataSetState::dsInactive;
    fields_.clear();
    columns_.clear();
    buffer_.Reset(0);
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
    return index >= 0 && index < FieldCount() ? fields_[size_t(index)].get() : nullptr;
}

// The first match in field order wins when a result has two columns of one name.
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
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
}

// Moves the field, not its data: a TField keeps its column number, so it still reads the right
// cells. Moving 0 to 2 turns A, B, C into B, C, A, as the target is an index in the list after the
// removal.
void TADOQuery::MoveField(int from, int to)
{
    if (from == to || !Fields(from) || !Fields(to))
        return;
    auto field = std::move(fields_[size_t(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, std::move(field));
    NotifyFieldsChanged();
}

int TADOQuery::RecordCount() const
{
    CheckActive();
    // While a load runs, this counts the rows announced so far.
    return rows_;
}

int TADOQuery::RecNo() const
{
    // Counts from 1; without a current row it gives 0.
    return current_ + 1;
}

// Between DisableControls and EnableControls a signal is only noted, so many changes reach the
// views as one.
void TADOQuery::NotifyActiveChanged()
{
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

// Does not check the range; callers pass a row that exists.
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
    // With an untouched new row at index 2, record 5 is index 4. Dropping the new row moves the
    // wanted one to index 3.
    int row = recNo - 1;
    // A view counts the new row that leaving it unchanged is about to drop.
    if (state_ == TDataSetState::dsInsert && !Modified() && row > current_)
        --row;
    CheckBrowseMode();
    // Checked after the edit is settled, because that can remove a row and lower rows_.
    if (row >= 0 && row < rows_)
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
    if (rows_ == 0)
        return false;
    SetCurrent(0);
    return true;
}

bool TADOQuery::FindNext()
{
    CheckActive();
    CheckBrowseMode();
    if (current_ + 1 >= rows_)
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
    // Calls nest, and the last one sends what was held back. An extra call does nothing.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // New rows and fields include whatever happened to the fields meanwhile.
    const bool fieldsChanged = std::exchange(fieldsDeferred_, false);
    // Each flag is cleared before its signal goes out, so a slot that disables the controls again
    // starts afresh.
    if (std::exchange(activeDeferred_, false))
        emit ActiveChanged();
    else if (fieldsChanged)
        emit FieldsChanged();
    if (std::exchange(moveDeferred_, false))
        emit CurrentRowChanged(current_);
}

const QVariant* TADOQuery::EditedValue(int row, int column) const
{
    if (!pending_ || pending_->row != row)
        return nullptr;
    const auto& value = pending_->changed[size_t(column)];
    return value ? &*value : nullptr;
}

QString TADOQuery::DisplayText(int row, int column) const
{
    if (const QVariant* edited = EditedValue(row, column))
        return edited->toString();
    return buffer_.DisplayText(row, column);
}

const UpdatableStatement& TADOQuery::Statement() const
{
    if (!statement_)
        statement_ = UpdatableStatement::Parse(StatementText());
    return *statement_;
}

// One entry per result column, in result order and not in field order; an entry without a value
// marks a column that cannot be written.
const std::vector<std::optional<UpdatableStatement::Identifier>>& TADOQuery::BaseColumns() const
{
    if (!baseColumns_) {
        QStringList names;
        for (const auto& column : columns_)
            names << column.name;
        baseColumns_ = Statement().BaseColumns(names);
    }
    return *baseColumns_;
}

bool TADOQuery::CanModifyColumn(int column) const
{
    // The test of active_ comes first: a closed dataset has no columns, and the index would be out
    // of range.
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
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_));
}

void TADOQuery::CheckUpdatable() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
}

// Runs step until it succeeds or the handler gives up. Without a handler, or with daFail, the
// original error goes on to the caller; daAbort replaces it with EAbort, and daRetry runs the step
// again from its start, so a step must bear repeating. Exceptions other than EDatabaseError pass
// straight through.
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

// No cell is marked as changed yet. The originals come from the buffer, as last read or stored,
// because RowWriter looks for the row by them; a new row has none, so its cells are not read.
PendingChange TADOQuery::ChangeOf(PendingChange::Operation operation, int row) const
{
    PendingChange change;
    change.operation = operation;
    change.row = row;
    change.changed.resize(columns_.size());
    change.original.reserve(columns_.size());
    for (int c = 0; c < int(columns_.size()); ++c)
        change.original.push_back(operation == PendingChange::Operation::Insert ? QVariant() : buffer_.ValueAt(row, c));
    return change;
}

void TADOQuery::Edit()
{
    CheckActive();
    // An edit or insert already under way is kept, so SetFieldValue can call this for every value
    // without losing earlier ones.
    if (state_ != TDataSetState::dsBrowse)
        return;
    WithErrorEvent(OnEditError, [this] {
        CheckNotEmpty();
        CheckUpdatable();
    });
    pending_ = ChangeOf(PendingChange::Operation::Update, current_);
    state_ = TDataSetState::dsEdit;
    emit StateChanged();
}

void TADOQuery::SetFieldValue(const TField& field, QVariant value)
{
    CheckActive();
    // Refused before Edit, so that a read-only field does not start an edit.
    field.CheckCanModify();
    Edit();
    pending_->changed[size_t(field.Column())] = std::move(value);
    emit RowChanged(pending_->row);
}

// The first signal goes out while the buffer still holds the old rows and the second when the new
// row is in place, so a view can bracket the change.
void TADOQuery::InsertBufferRow(int row)
{
    emit RowInserting(row);
    buffer_.InsertRow(row);
    ++rows_;
    emit RowInserted(row);
}

// Removing row 4 of rows 0 to 4 makes row 3 current; removing the sole row gives -1, no current
// row.
void TADOQuery::RemoveBufferRow(int row)
{
    emit RowRemoving(row);
    buffer_.RemoveRow(row);
    --rows_;
    emit RowRemoved(row);
    // The row after the removed one takes its place, or the last when it was the last.
    current_ = std::min(row, rows_ - 1);
    // Called directly and not through SetCurrent, since the index may be unchanged while another
    // row now stands there.
    NotifyCurrentRow();
}

void TADOQuery::Insert()
{
    CheckActive();
    CheckBrowseMode();
    CheckUpdatable();
    // The new row goes above the current one, or to 0 in an empty dataset. Read after
    // CheckBrowseMode, which can move the current row.
    const int row = std::max(current_, 0);
    // Set before the row is inserted, so a view that asks about it during the signals already
    // finds the pending change.
    pending_ = ChangeOf(PendingChange::Operation::Insert, row);
    state_ = TDataSetState::dsInsert;
    InsertBufferRow(row);
    current_ = row;
    NotifyCurrentRow();
    emit StateChanged();
}

void TADOQuery::Write(const PendingChange& change)
{
    DatabaseBackend::Run(ConnectionName(), connectionString_, [this, &change](QSqlDatabase& db) {
        // Resolved with the first write after opening and kept for later ones; it needs a live
        // connection, hence its place in here.
        if (!target_)
            target_ = WriteTarget::Resolve(db, Statement(), BaseColumns(), columns_);
        RowWriter(db, *target_).Write(change, stored_);
    });
}

void TADOQuery::TakeStoredRow(const PendingChange& change)
{
    if (stored_.RowCount() == 1) {
        // What the database stored, with what it assigned (a serial key, a default, padding).
        const std::vector<int> writable = target_->Writable();
        // stored_ holds just the writable columns, side by side: with writable columns 0 and 2,
        // its cell 1 goes to column 2 of the buffer.
        for (size_t j = 0; j < writable.size(); ++j)
            buffer_.CopyCell(change.row, writable[j], stored_, 0, int(j));
        return;
    }
    // Without a stored row, the values the user entered go into the buffer.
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
    // If the write fails, the exception leaves pending_ and the state as they were, so the user
    // can correct the row or cancel.
    WithErrorEvent(OnPostError, [this] { Write(*pending_); });
    const int row = pending_->row;
    // The buffer takes the new values before pending_ is cleared, so views repainting on the
    // signals below find them there.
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
    const PendingChange change = std::move(*pending_);
    // Cleared before any signal, so views that read the row again get the buffer's values and not
    // the abandoned ones.
    pending_.reset();
    state_ = TDataSetState::dsBrowse;
    if (change.operation == PendingChange::Operation::Insert)
        RemoveBufferRow(change.row);
    else
        emit RowChanged(change.row);
    emit StateChanged();
}

// Ends an open edit instead of just checking for one: changes are posted, an untouched edit or new
// row is dropped. It can therefore alter rows_ and current_, and an exception from Post stops the
// caller's move or close.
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
    Cancel();
    if (inserting)
        return;
    CheckNotEmpty();
    CheckUpdatable();
    // The row leaves the buffer after the database has deleted it; if the write throws, it stays
    // in view.
    Write(ChangeOf(PendingChange::Operation::Delete, current_));
    RemoveBufferRow(current_);
}
