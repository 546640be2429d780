#include "platform/sql/postgres/PostgresRowSource.h"

#include "platform/sql/NativeHandles.h"
#include "platform/sql/postgres/SideConnection.h"

#include <cstdlib>
#include <poll.h>

using namespace PostgresSide;

namespace {

// How often a count told to stop asks the server again to cancel it: a cancel that reaches the
// server before the statement does cancels nothing.
constexpr int StopPollMilliseconds = 50;

std::optional<qint64> CountOn(const SideLogin& login, const QByteArray& statement,
    const BackgroundCount::Stopped& stopped)
{
    const std::unique_ptr<SideConnection> connection = Connect(login);
    if (!connection || stopped())
        return std::nullopt;
    PGconn* c = connection->Get();
    if (!PQsendQuery(c, statement.constData()))
        return std::nullopt;
    while (PQisBusy(c)) {
        if (stopped())
            connection->Cancel();
        pollfd socket {PQsocket(c), POLLIN, 0};
        poll(&socket, 1, StopPollMilliseconds);
        if (!PQconsumeInput(c))
            return std::nullopt;
    }
    const Result result(PQgetResult(c));
    while (PGresult* rest = PQgetResult(c))
        PQclear(rest);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        return std::nullopt;
    return std::atoll(PQgetvalue(result.get(), 0, 0));
}

} // namespace

namespace PostgresRows {

std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql)
{
    // Connected on the count's thread: the window does not wait for the server's welcome.
    std::optional<SideLogin> login = LoginBeside(NativeHandles::PostgresHandle(db));
    if (!login)
        return nullptr;
    // On lines of their own, so that a comment at the statement's end comments out nothing.
    const QByteArray statement = "select count(*) from (\n" + sql.toUtf8() + "\n) as counted";
    return std::make_unique<BackgroundCount>([login = std::move(*login), statement](const BackgroundCount::Stopped& stopped) {
        return CountOn(login, statement, stopped);
    });
}

} // namespace PostgresRows
