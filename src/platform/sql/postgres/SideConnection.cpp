#include "platform/sql/postgres/SideConnection.h"

#include <vector>

namespace PostgresSide {

SideConnection::SideConnection(PGconn* connection) : connection_(connection), cancel_(PQgetCancel(connection)) { }

SideConnection::~SideConnection()
{
    if (PQtransactionStatus(connection_) == PQTRANS_ACTIVE)
        Cancel();
    PQfreeCancel(cancel_);
    PQfinish(connection_);
}

void SideConnection::Cancel() const
{
    if (!cancel_)
        return;
    char message[256];
    PQcancel(cancel_, message, sizeof message);
}

// The settings the driver's session made for itself (the driver sets the date style, the
// encoding and the bytea format on connect; a user may have set the time zone or the search
// path) are made again on the side connection, so that it writes every value's text as the
// driver's connection would and finds the same tables. Made with set_config after connecting:
// a setting in the startup packet's options would lose to the client's own (PGTZ and the like).
std::optional<SideLogin> LoginBeside(PGconn* driver)
{
    const Result statement(PQexec(driver, "select 'select ' || string_agg(format('set_config(%L, %L, false)', name, "
                                          "setting), ', ') from pg_settings where source in ('client', 'session')"));
    if (PQresultStatus(statement.get()) != PGRES_TUPLES_OK || PQntuples(statement.get()) != 1)
        return std::nullopt;
    PQconninfoOption* info = PQconninfo(driver);
    if (!info)
        return std::nullopt;
    SideLogin login;
    for (PQconninfoOption* o = info; o->keyword; ++o) {
        if (o->val) {
            login.keywords.emplace_back(o->keyword);
            login.values.emplace_back(o->val);
        }
    }
    PQconninfoFree(info);
    if (!PQgetisnull(statement.get(), 0, 0))
        login.session = PQgetvalue(statement.get(), 0, 0);
    return login;
}

std::unique_ptr<SideConnection> Connect(const SideLogin& login)
{
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (size_t i = 0; i < login.keywords.size(); ++i) {
        keywords.push_back(login.keywords[i].constData());
        values.push_back(login.values[i].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    auto connection = std::make_unique<SideConnection>(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (PQstatus(connection->Get()) != CONNECTION_OK)
        return nullptr;
    if (!login.session.isEmpty()) {
        const Result made(PQexec(connection->Get(), login.session.constData()));
        if (PQresultStatus(made.get()) != PGRES_TUPLES_OK)
            return nullptr;
    }
    return connection;
}

std::unique_ptr<SideConnection> ConnectBeside(PGconn* driver)
{
    const std::optional<SideLogin> login = LoginBeside(driver);
    return login ? Connect(*login) : nullptr;
}

} // namespace PostgresSide
