#include "platform/sql/postgres/PostgresValues.h"

#include "platform/sql/DatabaseErrors.h"

#include <charconv>
#include <optional>
#include <libpq-fe.h>

namespace {

// Type numbers of PostgreSQL's built-in types (pg_type.oid), fixed across versions.
enum Oid : unsigned {
    Int8 = 20, Int2 = 21, Int4 = 23, ObjectId = 26, Json = 114, Xml = 142, Point = 600, Lseg = 601, Path = 602,
    Box = 603, Polygon = 604, Line = 628, Float4 = 700, Float8 = 701, Circle = 718, Money = 790, Bpchar = 1042,
    Varchar = 1043, Numeric = 1700
};

using PostgresValues::Read;

Read ReadOf(unsigned type)
{
    switch (type) {
    case Int8: case Int2: case Int4: case ObjectId: return Read::Integer;
    // The server's text of a float is already the shortest that reads back to the same
    // value (the connection asks for it whatever the role's extra_float_digits), and names
    // NaN, Infinity and -0 as the server does.
    case Float4: case Float8: case Numeric: return Read::Decimal;
    default: return Read::Text;
    }
}

// Types whose "=" is missing or compares something other than the value (areas of boxes).
bool Comparable(unsigned type)
{
    switch (type) {
    case Json: case Xml: case Point: case Lseg: case Path: case Box: case Polygon: case Line: case Circle:
        return false;
    default:
        return true;
    }
}

// The server's own text of a whole number.
std::int64_t ParseInteger(QByteArrayView text)
{
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The character a one-letter escape of COPY stands for; 0 for a letter that is none.
char ControlCharacter(char letter)
{
    switch (letter) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
    }
}

// The value of up to count digits in base from position i on (an escape's octal or hex
// digits), i ending past the last one taken; none where no digit follows.
std::optional<int> EscapeDigits(QByteArrayView text, qsizetype& i, int base, int count)
{
    const qsizetype start = i;
    int value = 0;
    for (; i - start < count && i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : base;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return i > start ? std::optional<int>(value) : std::nullopt;
}

} // namespace

namespace PostgresValues {

QByteArrayView CopyUnescaped(QByteArrayView text, QByteArray& out)
{
    constexpr int OctalDigits = 3;
    constexpr int HexDigits = 2;
    out.clear();
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i++];
        if (c != '\\' || i == text.size()) {
            out += c;
            continue;
        }
        const char escaped = text[i];
        if (const char control = ControlCharacter(escaped)) {
            out += control;
            ++i;
        } else if (escaped == 'x') {
            // "\x" without a hex digit after it is a plain "x", as the server reads it.
            ++i;
            out += char(EscapeDigits(text, i, 16, HexDigits).value_or('x'));
        } else if (escaped >= '0' && escaped <= '7') {
            out += char(*EscapeDigits(text, i, 8, OctalDigits));
        } else {
            out += escaped;
            ++i;
        }
    }
    return out;
}

void Describe(const pg_result* result, std::vector<ResultColumn>& columns, std::vector<Read>& reads)
{
    for (int i = 0; i < PQnfields(result); ++i) {
        const unsigned type = PQftype(result, i);
        ResultColumn c;
        c.name = QString::fromUtf8(PQfname(result, i));
        c.numeric = ReadOf(type) != Read::Text || type == Money;
        c.comparable = Comparable(type);
        const int modifier = PQfmod(result, i);
        if ((type == Varchar || type == Bpchar) && modifier > 4)
            c.displayWidth = ColumnWidths::Clamp(modifier - 4);
        else
            c.displayWidth = c.numeric ? ColumnWidths::Number : ColumnWidths::Text;
        columns.push_back(c);
        reads.push_back(ReadOf(type));
    }
}

void Append(RecordBuffer& buffer, Read read, QByteArrayView text)
{
    switch (read) {
    case Read::Integer:
        buffer.AppendInteger(ParseInteger(text));
        break;
    case Read::Decimal:
        buffer.AppendUtf8(text, RecordBuffer::Kind::NumericText);
        break;
    case Read::Text:
        buffer.AppendUtf8(text);
        break;
    }
}

EDatabaseError Error(const pg_result* result, pg_conn* connection, const QSqlDatabase& db)
{
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(message ? message : PQerrorMessage(connection));
    return DatabaseErrors::Error(text, QString::fromLatin1(state), db);
}

} // namespace PostgresValues
