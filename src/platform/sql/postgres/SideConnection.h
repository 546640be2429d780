#pragma once

#include <QByteArray>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

// Connections of a load's or a count's own beside the driver's, which stays free for the
// edits made meanwhile.
namespace PostgresSide {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Closing it mid-statement cancels the statement first, so that no backend goes on producing
// rows for a socket nobody reads.
class SideConnection {
public:
    explicit SideConnection(PGconn* connection);
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;
    ~SideConnection();
    PGconn* Get() const { return connection_; }
    // Asks the server to cancel what the connection runs; from any thread, while another
    // uses the connection.
    void Cancel() const;

private:
    PGconn* connection_;
    PGcancel* cancel_;
};

// How the driver's connection was made (same server, database, user and password) and the
// settings its session made, taken on the driver's thread for a connection made on another.
struct SideLogin {
    std::vector<QByteArray> keywords;
    std::vector<QByteArray> values;
    QByteArray session; // the statement that makes the session's settings; empty when none
};
std::optional<SideLogin> LoginBeside(PGconn* driver);
// Null when the server turns the connection away.
std::unique_ptr<SideConnection> Connect(const SideLogin& login);
// Both at once, on the driver's thread.
std::unique_ptr<SideConnection> ConnectBeside(PGconn* driver);

} // namespace PostgresSide
