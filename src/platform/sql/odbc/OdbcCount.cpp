#include "platform/sql/odbc/OdbcRowSource.h"

#include "platform/sql/odbc/OdbcLink.h"
#include "platform/sql/odbc/OdbcThreadConnection.h"

#include <mutex>
#include <sqlext.h>

using namespace OdbcReads;

namespace {

// The statement that a stop cancels while the count runs or fetches it (ODBC lets another
// thread cancel a statement that waits in the driver).
class CancelPoint {
public:
    // False when the count was stopped before its statement could run.
    bool Publish(SQLHSTMT statement, const BackgroundCount::Stopped& stopped)
    {
        const std::lock_guard lock(mutex_);
        if (stopped())
            return false;
        statement_ = statement;
        return true;
    }
    void Withdraw()
    {
        const std::lock_guard lock(mutex_);
        statement_ = SQL_NULL_HSTMT;
    }
    void Cancel()
    {
        const std::lock_guard lock(mutex_);
        if (statement_ != SQL_NULL_HSTMT)
            SQLCancel(statement_);
    }

private:
    std::mutex mutex_;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
};

// While it lives, a stop cancels the statement.
class Published {
public:
    explicit Published(CancelPoint& point) : point_(point) { }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    ~Published() { point_.Withdraw(); }

private:
    CancelPoint& point_;
};

std::optional<qint64> CountOn(
    const Login& login, const QString& sql, CancelPoint& cancel, const BackgroundCount::Stopped& stopped)
{
    const ThreadConnection connection(login);
    const OdbcLink link = connection.Link(login);
    const OdbcStatement statement(link);
    if (!cancel.Publish(statement.Handle(), stopped))
        return std::nullopt;
    const Published published(cancel);
    RecordBuffer rows;
    rows.Reset(1);
    // On lines of their own, so that a comment at the statement's end comments out nothing;
    // psqlODBC runs it through a cursor, at the first fetch.
    OdbcRows::Run(link, statement.Handle(), QStringLiteral("select count(*) from (\n%1\n) as counted").arg(sql))
        ->FetchAll(rows);
    if (rows.RowCount() != 1)
        return std::nullopt;
    return rows.ValueAt(0, 0).toLongLong();
}

} // namespace

namespace OdbcRows {

std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql)
{
    const OdbcLink link = LinkOf(db);
    // Through psqlODBC only: another driver may hold a read lock for the whole count (the
    // SQLite driver's keeps every writer out meanwhile) or read every row to count it.
    if (!link.postgres)
        return nullptr;
    const auto cancel = std::make_shared<CancelPoint>();
    return std::make_unique<BackgroundCount>(
        [login = LoginOf(db, link), sql, cancel](const BackgroundCount::Stopped& stopped) {
            return CountOn(login, sql, *cancel, stopped);
        },
        [cancel] { cancel->Cancel(); });
}

} // namespace OdbcRows
