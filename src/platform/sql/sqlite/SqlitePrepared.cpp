#include "platform/sql/sqlite/SqlitePrepared.h"

#include "platform/sql/Connections.h"

#include <QHash>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace SqlitePrepared {

namespace {

struct Kept {
    QString key;
    sqlite3_stmt* stmt;
};

// Enough for the structure view's two statements and a few others of the same connection;
// the oldest goes first.
constexpr size_t KeptPerConnection = 8;

QHash<QString, std::vector<Kept>>& Store()
{
    static QHash<QString, std::vector<Kept>> store;
    return store;
}

void FinalizeAll(const std::vector<Kept>& kept)
{
    for (const Kept& k : kept)
        sqlite3_finalize(k.stmt);
}

// The connection's kept statements, which go before it closes.
std::vector<Kept>& KeptOn(const QString& connectionName)
{
    auto found = Store().find(connectionName);
    if (found != Store().end())
        return *found;
    Connections::BeforeClose(connectionName, [connectionName] { FinalizeAll(Store().take(connectionName)); });
    return *Store().insert(connectionName, {});
}

// "… = 42" as "… = ?" and 42: the text the statement is kept under, and the number to bind.
struct Shape {
    QString key;
    std::optional<qint64> number;
};

Shape TrailingNumberTakenOut(const QString& sql)
{
    qsizetype end = sql.size();
    while (end > 0 && sql[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && sql[start - 1].isDigit() && sql[start - 1].unicode() < 128)
        --start;
    if (start == end)
        return {sql, std::nullopt};
    if (start > 0 && sql[start - 1] == u'-')
        --start;
    qsizetype before = start;
    while (before > 0 && sql[before - 1].isSpace())
        --before;
    bool ok = false;
    const qint64 number = QStringView(sql).mid(start, end - start).toLongLong(&ok);
    // Past 64 bits the literal is SQLite's REAL, which a bound integer is not; so is the
    // smallest 64-bit number, read as minus a literal one past the largest.
    if (before == 0 || sql[before - 1] != u'=' || !ok || number == std::numeric_limits<qint64>::min())
        return {sql, std::nullopt};
    return {sql.left(start) + u'?' + sql.mid(end), number};
}

sqlite3_stmt* Prepare(sqlite3* handle, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

} // namespace

Lease::Lease(sqlite3_stmt* stmt, QString connectionName, QString key)
    : stmt_(stmt), connectionName_(std::move(connectionName)), key_(std::move(key))
{ }

Lease Lease::Alone(sqlite3_stmt* stmt)
{
    return Lease(stmt, {}, {});
}

Lease::Lease(Lease&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      connectionName_(std::move(other.connectionName_)),
      key_(std::move(other.key_))
{ }

Lease& Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
        connectionName_ = std::move(other.connectionName_);
        key_ = std::move(other.key_);
    }
    return *this;
}

Lease::~Lease()
{
    release();
}

void Lease::release()
{
    sqlite3_stmt* stmt = std::exchange(stmt_, nullptr);
    if (!stmt)
        return;
    const auto kept = connectionName_.isEmpty() ? Store().end() : Store().find(connectionName_);
    // Not kept, or its connection closed meanwhile (its kept statements are gone).
    const bool keep = kept != Store().end()
        && (kept->empty() || sqlite3_db_handle(kept->front().stmt) == sqlite3_db_handle(stmt));
    if (!keep) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    kept->push_back({key_, stmt});
    if (kept->size() > KeptPerConnection) {
        sqlite3_finalize(kept->front().stmt);
        kept->erase(kept->begin());
    }
}

Lease Take(const QString& connectionName, sqlite3* handle, const QString& sql)
{
    std::vector<Kept>& kept = KeptOn(connectionName);
    // Statements of a handle that is no longer the connection's are never run on the new one.
    if (!kept.empty() && sqlite3_db_handle(kept.front().stmt) != handle) {
        FinalizeAll(kept);
        kept.clear();
    }
    const Shape shape = TrailingNumberTakenOut(sql);
    for (auto k = kept.begin(); k != kept.end(); ++k) {
        if (k->key != shape.key)
            continue;
        sqlite3_stmt* stmt = k->stmt;
        kept.erase(k);
        if (shape.number)
            sqlite3_bind_int64(stmt, 1, *shape.number);
        return Lease(stmt, connectionName, shape.key);
    }
    if (shape.number) {
        // Where a parameter cannot stand (a pragma's value, a comment), the text runs as written.
        sqlite3_stmt* stmt = Prepare(handle, shape.key);
        if (stmt && sqlite3_bind_parameter_count(stmt) == 1) {
            sqlite3_bind_int64(stmt, 1, *shape.number);
            return Lease(stmt, connectionName, shape.key);
        }
        sqlite3_finalize(stmt);
    }
    return Lease(Prepare(handle, sql), connectionName, sql);
}

} // namespace SqlitePrepared
