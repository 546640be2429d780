#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"
#include "platform/RowSource.h"

#include <QSqlDriver>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Type numbers of PostgreSQL's built-in types (pg_type.oid), fixed across versions.
enum Oid : unsigned {
    Int8 = 20, Int2 = 21, Int4 = 23, ObjectId = 26, Json = 114, Xml = 142, Point = 600, Lseg = 601, Path = 602,
    Box = 603, Polygon = 604, Line = 628, Float4 = 700, Float8 = 701, Circle = 718, Money = 790, Bpchar = 1042,
    Varchar = 1043, Numeric = 1700
};

enum class Read { Integer, Real, Decimal, Text };

Read ReadOf(unsigned type)
{
    switch (type) {
    case Int8: case Int2: case Int4: case ObjectId: return Read::Integer;
    case Float4: case Float8: return Read::Real;
    case Numeric: return Read::Decimal;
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

// Every value goes as text of unspecified type, so the server reads it as the type of the
// column it meets: an exact decimal, an instant with its offset, a boolean's "t".
QByteArray ParameterText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return value.toString().toUtf8();
    }
}

// The server's own number texts, read whatever the locale's decimal sign.
template <class Number>
Number ParseNumber(const char* text)
{
    Number value{};
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Reads the whole result of one statement through libpq on the driver's own connection:
// the driver would turn numerics into doubles and instants into milliseconds.
class PostgresRowSource : public RowSource {
public:
    PostgresRowSource(QSqlDatabase& db, const QString& sql, const QVariantList& values)
    {
        PGconn* connection = DatabaseBackend::PostgresHandle(db);
        std::vector<QByteArray> texts;
        std::vector<const char*> parameters;
        texts.reserve(size_t(values.size()));
        for (const QVariant& value : values) {
            texts.push_back(value.isNull() ? QByteArray() : ParameterText(value));
            parameters.push_back(value.isNull() ? nullptr : texts.back().constData());
        }
        result_ = PQexecParams(connection, sql.toUtf8().constData(), int(parameters.size()), nullptr,
                               parameters.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // The fields live in the result: copied before it is freed.
            const char* message = result_ ? PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            const char* state = result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
            const QString text = QString::fromUtf8(message ? message : PQerrorMessage(connection));
            const QString code = QString::fromLatin1(state);
            PQclear(result_);
            throw EDatabaseError(DatabaseBackend::ErrorText(text, code, db));
        }
        for (int i = 0; i < PQnfields(result_); ++i) {
            const unsigned type = PQftype(result_, i);
            ResultColumn c;
            c.name = QString::fromUtf8(PQfname(result_, i));
            c.numeric = ReadOf(type) != Read::Text || type == Money;
            c.comparable = Comparable(type);
            const int modifier = PQfmod(result_, i);
            if ((type == Varchar || type == Bpchar) && modifier > 4)
                c.displayWidth = RowSources::ClampWidth(modifier - 4);
            else
                c.displayWidth = c.numeric ? RowSources::NumberWidth : RowSources::TextWidth;
            columns_.push_back(c);
            reads_.push_back(ReadOf(type));
        }
    }

    ~PostgresRowSource() override { PQclear(result_); }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        const int rows = PQntuples(result_);
        for (qsizetype n = 0; n < maxRows && next_ < rows; ++n, ++next_)
            for (int i = 0; i < int(reads_.size()); ++i)
                AppendValue(buffer, next_, i);
        return next_ < rows;
    }

    qint64 AffectedRows() const override { return std::atoll(PQcmdTuples(result_)); }

private:
    void AppendValue(RecordBuffer& buffer, int row, int i) const
    {
        if (PQgetisnull(result_, row, i)) {
            buffer.AppendNull();
            return;
        }
        const char* text = PQgetvalue(result_, row, i);
        switch (reads_[size_t(i)]) {
        case Read::Integer:
            buffer.AppendInteger(ParseNumber<std::int64_t>(text));
            break;
        case Read::Real:
            // The server writes the shortest text that reads back to the same double.
            buffer.AppendReal(ParseNumber<double>(text));
            break;
        case Read::Decimal:
            buffer.AppendUtf8(QByteArrayView(text, PQgetlength(result_, row, i)), RecordBuffer::Kind::NumericText);
            break;
        case Read::Text:
            buffer.AppendUtf8(QByteArrayView(text, PQgetlength(result_, row, i)));
            break;
        }
    }

    PGresult* result_ = nullptr;
    std::vector<Read> reads_;
    int next_ = 0;
};

} // namespace

namespace RowSources {

std::unique_ptr<RowSource> RunPostgres(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<PostgresRowSource>(db, sql, values);
}

} // namespace RowSources

namespace RowSources {

std::unique_ptr<RowSource> StreamPostgres(QSqlDatabase& db, const QString& sql)
{
    return RunPostgres(db, sql, {});
}

} // namespace RowSources
