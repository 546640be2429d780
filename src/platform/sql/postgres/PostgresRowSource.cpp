#include "platform/sql/postgres/PostgresRowSource.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/postgres/PostgresValues.h"

#include <QSqlDriver>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

using PostgresValues::Read;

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

// Reads the whole result of one statement through libpq on the driver's own connection:
// the driver would turn numerics into doubles and instants into milliseconds.
class PostgresRowSource : public RowSource {
public:
    PostgresRowSource(QSqlDatabase& db, const QString& sql, const QVariantList& values)
    {
        PGconn* connection = NativeHandles::PostgresHandle(db);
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
            // The error's fields live in the result: copied before it is freed.
            const EDatabaseError error = PostgresValues::Error(result_, connection, db);
            PQclear(result_);
            throw error;
        }
        PostgresValues::Describe(result_, columns_, reads_);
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
        if (PQgetisnull(result_, row, i))
            buffer.AppendNull();
        else
            PostgresValues::Append(buffer, reads_[size_t(i)],
                                   QByteArrayView(PQgetvalue(result_, row, i), PQgetlength(result_, row, i)));
    }

    PGresult* result_ = nullptr;
    std::vector<Read> reads_;
    int next_ = 0;
};

} // namespace

namespace PostgresRows {

std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return std::make_unique<PostgresRowSource>(db, sql, values);
}

} // namespace PostgresRows
