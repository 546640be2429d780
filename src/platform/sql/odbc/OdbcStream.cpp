#include "platform/sql/odbc/OdbcRowSource.h"

#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/ThreadedRows.h"
#include "platform/sql/odbc/OdbcLink.h"
#include "platform/sql/odbc/OdbcThreadConnection.h"
#include "platform/sql/odbc/OdbcValues.h"

#include <QCoreApplication>
#include <chrono>
#include <mutex>
#include <sqlext.h>
#include <thread>

using namespace OdbcReads;

namespace {

// How often a stop cancels the run again: a cancel that reaches the driver before the
// statement does is lost, and the run would go on to its end.
constexpr std::chrono::milliseconds Recancel(50);

// A statement's run that a stop cancels until the run has ended.
class RunCancel {
public:
    explicit RunCancel(SQLHSTMT statement) : state_(std::make_shared<State>(statement)) {}
    RunCancel(const RunCancel&) = delete;
    RunCancel& operator=(const RunCancel&) = delete;
    // The statement is left alone from here on: it may be freed.
    ~RunCancel()
    {
        const std::lock_guard lock(state_->mutex);
        state_->running = false;
    }

    // Called once, from the thread that stops the load, under the hand-over's lock: it never
    // waits, and what cancels again holds only the run's own state.
    std::function<void()> Cancel() const
    {
        return [state = state_] {
            std::thread([state] {
                while (state->CancelWhileRunning())
                    std::this_thread::sleep_for(Recancel);
            }).detach();
        };
    }

private:
    struct State {
        explicit State(SQLHSTMT handle) : statement(handle) {}
        bool CancelWhileRunning()
        {
            const std::lock_guard lock(mutex);
            if (running)
                SQLCancel(statement);
            return running;
        }
        std::mutex mutex;
        SQLHSTMT statement;
        bool running = true;
    };
    std::shared_ptr<State> state_;
};

// Reads the rows over a connection of the load's own, from login to logout.
void ReadRows(RowHandover& handover, const Login& login, const QString& sql, size_t columns)
{
    const ThreadConnection connection(login);
    const OdbcLink link = connection.Link(login);
    const OdbcStatement statement(link);
    std::unique_ptr<RowSource> source;
    {
        // Only the run is cancelled: a fetch ends at the next handover once the load is
        // stopped, and a driver may take a cancel between fetches for a close of the cursor.
        // ODBC lets another thread cancel a statement that waits in the driver.
        const RunCancel run(statement.Handle());
        const Cancellable cancellable(handover, run.Cancel());
        if (handover.Stopped())
            return;
        source = OdbcRows::Run(link, statement.Handle(), sql);
    }
    if (source->Columns().size() != columns)
        throw RawError(
            QCoreApplication::translate("Sql", "The result's columns changed while the load began"), QString());
    handover.Pump(*source);
}

} // namespace

namespace OdbcRows {

// The columns are told on the window's thread, so that the query opens with its fields, and a
// statement the database refuses fails there; the rows come from the load's thread. A
// statement that must run to be described is run here, as any other.
std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql)
{
    const OdbcLink link = LinkOf(db);
    std::optional<std::vector<ResultColumn>> columns = Describe(link, sql);
    if (!columns)
        return Execute(db, sql, {});
    // A query's rows read on a thread of their own, over a connection of their own: the window
    // never waits for the driver, also where the driver reads the whole result before it gives
    // the first row.
    const size_t count = columns->size();
    return std::make_unique<ThreadedRows>(
        std::move(*columns),
        [login = LoginOf(db, link), sql, count](RowHandover& handover) { ReadRows(handover, login, sql, count); },
        [db](const EDatabaseError& raw) { return DatabaseErrors::Error(raw.Message(), raw.Code(), db); });
}

} // namespace OdbcRows
