#include "platform/sql/postgres/PostgresRowSource.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/postgres/PostgresValues.h"
#include "platform/sql/postgres/SideConnection.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>

namespace {

using PostgresValues::Read;
using namespace PostgresSide;

// The rows of one query as the server streams them through COPY in its text format, read
// as they arrive: libpq never holds more than the rows not yet taken.
class PostgresStream : public RowSource {
public:
    PostgresStream(const QSqlDatabase& db, std::unique_ptr<SideConnection> connection,
                   std::vector<ResultColumn> columns, std::vector<Read> reads)
        : db_(db), connection_(std::move(connection)), reads_(std::move(reads))
    {
        columns_ = std::move(columns);
    }

    bool Fetch(RecordBuffer& buffer, qsizetype maxRows) override
    {
        if (done_)
            return false;
        PGconn* c = connection_->Get();
        bool consumed = false;
        bool waited = false;
        for (qsizetype n = 0; n < maxRows;) {
            char* row = nullptr;
            const int length = PQgetCopyData(c, &row, 1);
            if (length > 0) {
                // The buffer can refuse a row (a full disk): libpq's copy of it is freed still.
                const std::unique_ptr<char, void (*)(void*)> owned(row, PQfreemem);
                AppendRow(buffer, row, length);
                ++n;
                consumed = false;
            } else if (length == 0) {
                if (consumed) {
                    // Nothing more has come yet: the window goes on with what is in.
                    if (n > 0 || waited)
                        return true;
                    WaitForInput(c);
                    waited = true;
                }
                if (!PQconsumeInput(c))
                    throw PostgresValues::Error(nullptr, c, db_);
                consumed = true;
            } else {
                Finish(c);
                return false;
            }
        }
        return true;
    }

    qint64 AffectedRows() const override { return affected_; }

private:
    // A short wait for the server's next rows, so that a load that has taken everything
    // the server has sent gives the processor to the server instead of spinning.
    static void WaitForInput(PGconn* c)
    {
        constexpr int WaitMilliseconds = 2;
        pollfd socket{PQsocket(c), POLLIN, 0};
        poll(&socket, 1, WaitMilliseconds);
    }

    // The end of the rows, or the error that ended them early.
    void Finish(PGconn* c)
    {
        done_ = true;
        const Result result(PQgetResult(c));
        const bool failed = PQresultStatus(result.get()) != PGRES_COMMAND_OK;
        if (!failed)
            affected_ = std::atoll(PQcmdTuples(result.get()));
        while (PGresult* rest = PQgetResult(c))
            PQclear(rest);
        if (failed)
            throw PostgresValues::Error(result.get(), c, db_);
    }

    // One line of COPY's text format: values separated by tabs, NULL as \N, and a backslash
    // before any character that would break the line or the separators.
    void AppendRow(RecordBuffer& buffer, const char* row, int length)
    {
        const char* end = row + length;
        if (end > row && end[-1] == '\n')
            --end;
        const char* value = row;
        for (size_t i = 0; i < reads_.size(); ++i) {
            const char* tab = static_cast<const char*>(std::memchr(value, '\t', size_t(end - value)));
            const char* stop = tab ? tab : end;
            if ((tab == nullptr) != (i + 1 == reads_.size()))
                throw EDatabaseError(
                    QCoreApplication::translate("Sql", "The server sent a row of another shape than its columns"));
            const QByteArrayView text(value, stop - value);
            if (text == QByteArrayView("\\N"))
                buffer.AppendNull();
            else if (std::memchr(value, '\\', size_t(stop - value)))
                PostgresValues::Append(buffer, reads_[i], Unescaped(text));
            else
                PostgresValues::Append(buffer, reads_[i], text);
            value = stop + 1;
        }
    }

    QByteArrayView Unescaped(QByteArrayView text) { return PostgresValues::CopyUnescaped(text, unescaped_); }

    QSqlDatabase db_;
    std::unique_ptr<SideConnection> connection_;
    std::vector<Read> reads_;
    QByteArray unescaped_;
    qint64 affected_ = 0;
    bool done_ = false;
};

// The load's connection with the query's rows under way, or nothing where the query cannot
// stream so (a statement that COPY refuses, one that returns no rows, a connection the
// server turns away): the whole result is then read as any other statement's.
std::unique_ptr<RowSource> StartCopy(QSqlDatabase& db, const QString& sql)
{
    std::unique_ptr<SideConnection> connection = ConnectBeside(NativeHandles::PostgresHandle(db));
    if (!connection)
        return nullptr;
    PGconn* c = connection->Get();
    const QByteArray statement = sql.toUtf8();
    const Result prepared(PQprepare(c, "", statement.constData(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        return nullptr;
    const Result description(PQdescribePrepared(c, ""));
    if (PQresultStatus(description.get()) != PGRES_COMMAND_OK || PQnfields(description.get()) == 0)
        return nullptr;
    std::vector<ResultColumn> columns;
    std::vector<Read> reads;
    PostgresValues::Describe(description.get(), columns, reads);
    // On lines of their own, so that a comment at the statement's end comments out nothing.
    const Result copy(PQexec(c, ("copy (\n" + statement + "\n) to stdout").constData()));
    if (PQresultStatus(copy.get()) != PGRES_COPY_OUT)
        return nullptr;
    return std::make_unique<PostgresStream>(db, std::move(connection), std::move(columns), std::move(reads));
}

} // namespace

namespace PostgresRows {

std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    if (auto stream = StartCopy(db, sql))
        return stream;
    return Execute(db, sql, {});
}

} // namespace PostgresRows
