#include "platform/TADOQuery.h"

#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"
#include "platform/ResultLoader.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <cmath>
#include <limits>

namespace {

QString NotAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

int CheckedInt(double value, const QString& shown)
{
    const double rounded = std::round(value);
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw EConvertError(NotAnInteger(shown));
    return int(rounded);
}

// A text read as an integer must be a decimal integer; blanks around it, as a fixed-width
// column pads it, are allowed.
int TextToInt(QStringView text)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    const QString s = text.toString();
    if (!decimal.match(s).hasMatch())
        throw EConvertError(NotAnInteger(s));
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
    if (!ok)
        return TextToInt(text);
    return CheckedInt(v, text.toString());
}

} // namespace

TField::TField(TADOQuery& query, int column, QString name, bool numeric, int displayWidth)
    : query_(query), column_(column), name_(std::move(name)), numeric_(numeric), displayWidth_(displayWidth)
{
}

int TField::Index() const
{
    for (int i = 0; i < query_.FieldCount(); ++i)
        if (query_.Fields(i) == this)
            return i;
    return -1;
}

void TField::SetDisplayWidth(int characters)
{
    displayWidth_ = characters;
    emit query_.FieldsChanged();
}

bool TField::IsNull() const
{
    const int row = query_.current_;
    return row < 0 || query_.buffer_.KindAt(row, column_) == RecordBuffer::Kind::Null;
}

QVariant TField::Value() const
{
    const int row = query_.current_;
    return row < 0 ? QVariant() : query_.buffer_.ValueAt(row, column_);
}

QString TField::AsString() const
{
    const int row = query_.current_;
    return row < 0 ? QString() : query_.buffer_.DisplayText(row, column_);
}

QStringView TField::AsStringView(QString& scratch) const
{
    const int row = query_.current_;
    if (row >= 0) {
        const RecordBuffer::Kind kind = query_.buffer_.KindAt(row, column_);
        if (kind == RecordBuffer::Kind::Text || kind == RecordBuffer::Kind::NumericText)
            return query_.buffer_.TextAt(row, column_);
    }
    scratch = AsString();
    return scratch;
}

int TField::AsInteger() const
{
    const int row = query_.current_;
    if (row < 0)
        return 0;
    const RecordBuffer& b = query_.buffer_;
    switch (b.KindAt(row, column_)) {
    case RecordBuffer::Kind::Null: return 0;
    case RecordBuffer::Kind::Integer: {
        const std::int64_t v = b.IntegerAt(row, column_);
        return CheckedInt(double(v), QString::number(v));
    }
    case RecordBuffer::Kind::Real: return CheckedInt(b.RealAt(row, column_), b.DisplayText(row, column_));
    case RecordBuffer::Kind::Text: return TextToInt(b.TextAt(row, column_));
    case RecordBuffer::Kind::NumericText: return NumericTextToInt(b.TextAt(row, column_));
    }
    return 0;
}

TADOQuery::TADOQuery(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    setObjectName(name);
}

TADOQuery::~TADOQuery()
{
    DropConnection();
}

QString TADOQuery::ConnectionName() const
{
    return QStringLiteral("dictview/%1/%2").arg(name_).arg(quintptr(this), 0, 16);
}

void TADOQuery::DropConnection()
{
    const QString connection = ConnectionName();
    if (!QSqlDatabase::contains(connection))
        return;
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

void TADOQuery::SetConnectionString(const QString& connectionString)
{
    if (connectionString == connectionString_)
        return;
    if (active_)
        throw EDatabaseError(QStringLiteral("%1: Cannot change the connection string of an open dataset").arg(name_));
    DropConnection();
    connectionString_ = connectionString;
}

void TADOQuery::SQLClear()
{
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
    QSqlDatabase db = DatabaseBackend::Connect(ConnectionName(), connectionString_);
    const auto columns = ResultLoader::Load(db, sql_.join(u'\n'), buffer_);
    fields_.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        fields_.push_back(std::make_unique<TField>(*this, int(i), columns[i].name, columns[i].numeric,
                                                   columns[i].displayWidth));
    active_ = true;
    current_ = buffer_.RowCount() > 0 ? 0 : -1;
    emit ActiveChanged();
}

void TADOQuery::Close()
{
    if (!active_)
        return;
    active_ = false;
    fields_.clear();
    buffer_.Reset(0);
    current_ = -1;
    emit ActiveChanged();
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

void TADOQuery::MoveField(int from, int to)
{
    if (from == to || !Fields(from) || !Fields(to))
        return;
    auto field = std::move(fields_[size_t(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, std::move(field));
    emit FieldsChanged();
}

int TADOQuery::RecordCount() const
{
    CheckActive();
    return buffer_.RowCount();
}

int TADOQuery::RecNo() const
{
    return current_ + 1;
}

void TADOQuery::MoveTo(int row)
{
    if (row == current_)
        return;
    current_ = row;
    if (disableCount_ > 0)
        moveDeferred_ = true;
    else
        emit CurrentRowChanged(current_);
}

void TADOQuery::SetRecNo(int recNo)
{
    CheckActive();
    if (recNo >= 1 && recNo <= buffer_.RowCount())
        MoveTo(recNo - 1);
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
    if (buffer_.RowCount() == 0)
        return false;
    MoveTo(0);
    return true;
}

bool TADOQuery::FindNext()
{
    CheckActive();
    if (current_ + 1 >= buffer_.RowCount())
        return false;
    MoveTo(current_ + 1);
    return true;
}

void TADOQuery::DisableControls()
{
    ++disableCount_;
}

void TADOQuery::EnableControls()
{
    if (disableCount_ > 0 && --disableCount_ == 0 && moveDeferred_) {
        moveDeferred_ = false;
        emit CurrentRowChanged(current_);
    }
}
