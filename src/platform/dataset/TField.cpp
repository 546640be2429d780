/*
 * Reads and writes one column of the query's current row. A value typed in the running edit comes
 * before the buffer's, and the buffer may be the one for rows read or for rows shown ahead of the
 * load. Without a row holding values, IsNull is true and AsInteger gives 0. Writing goes through
 * the query, which starts the edit when needed.
 */
#include "platform/dataset/TField.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

QString NotAnInteger(const QString& text)
{
    return QCoreApplication::translate("Dataset", "'%1' is not a valid integer value").arg(text);
}

int CheckedInt(double value, const QString& shown)
{
    const double rounded = std::round(value);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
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
    // Parsed as 64 bits so that a number such as 3000000000 is read whole and then refused by the
    // range test rather than wrapped.
    const qlonglong v = s.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(NotAnInteger(s));
    return int(v);
}

// A number column's text (a database decimal) rounds like a number.
int NumericTextToInt(QStringView text)
{
    // "2.50" gives 3 here, while TextToInt would refuse it. Text that is no number goes to
    // TextToInt, which raises the error.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return TextToInt(text);
    return CheckedInt(v, text.toString());
}

} // namespace

TField::TField(TADOQuery& query, int column, QString name, bool numeric, int displayWidth)
    : query_(query), column_(column), name_(std::move(name)), numeric_(numeric), displayWidth_(displayWidth)
{ }

void TField::SetDisplayWidth(int characters)
{
    displayWidth_ = characters;
    query_.NotifyFieldsChanged();
}

const QVariant* TField::EditedValue() const
{
    return query_.EditedValue(query_.current_, column_);
}

bool TField::IsNull() const
{
    if (const QVariant* edited = EditedValue())
        return edited->isNull();
    const auto [buffer, row] = query_.PlaceOf(query_.current_);
    // PlaceOf gives no buffer for a row not read yet, so that is tested before the cell is looked
    // up.
    return !buffer || row < 0 || buffer->KindAt(row, column_) == RecordBuffer::Kind::Null;
}

QString TField::AsString() const
{
    const int row = query_.current_;
    return row < 0 ? QString() : query_.DisplayText(row, column_);
}

QByteArrayView TField::AsUtf8View(QByteArray& scratch) const
{
    const auto [buffer, row] = query_.PlaceOf(query_.current_);
    // Unedited text is handed out without a conversion; everything else is put into scratch. The
    // view owns nothing, so scratch must outlive it.
    if (buffer && row >= 0 && !EditedValue()) {
        const RecordBuffer::Kind kind = buffer->KindAt(row, column_);
        if (kind == RecordBuffer::Kind::Text || kind == RecordBuffer::Kind::NumericText) {
            const QUtf8StringView text = buffer->Utf8At(row, column_);
            return QByteArrayView(text.data(), text.size());
        }
    }
    scratch = AsString().toUtf8();
    return scratch;
}

int TField::AsInteger() const
{
    if (const QVariant* edited = EditedValue()) {
        if (edited->isNull())
            return 0;
        // Typed "2.6" gives 3 in a numeric column and an error in a text column.
        return numeric_ ? NumericTextToInt(edited->toString()) : TextToInt(edited->toString());
    }
    const auto [buffer, row] = query_.PlaceOf(query_.current_);
    if (!buffer || row < 0)
        return 0;
    const RecordBuffer& b = *buffer;
    switch (b.KindAt(row, column_)) {
    case RecordBuffer::Kind::Null: return 0;
    case RecordBuffer::Kind::Integer: {
        const std::int64_t v = b.IntegerAt(row, column_);
        // A double holds every int exactly; the large 64-bit values it would round are far outside
        // the int range and refused anyway.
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
        throw EDatabaseError(QCoreApplication::translate("Dataset", "Field '%1' cannot be modified").arg(name_));
}

void TField::SetAsString(const QString& text)
{
    // Empty text is stored as null, so clearing a field never writes an empty string.
    query_.SetFieldValue(*this, text.isEmpty() ? QVariant() : QVariant(text));
}
