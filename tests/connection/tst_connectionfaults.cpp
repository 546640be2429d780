#include "app/TMainForm.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"
#include "support/EditingFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <cstdio>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Faults of the connection against the real servers: the test PostgreSQL cluster stopped and
// started under open connections, rows and tables locked from a second session, a SQLite
// file replaced or removed behind the window. Each command succeeds, or fails within the
// limit with a clear message, and the database holds what it should.

using namespace EditingTest;
using TestSupport::ErrorBoxCapture;
using TestSupport::MainWindowFixture;
using TestSupport::Rows;

namespace {

constexpr std::chrono::seconds Limit{2};
constexpr qint64 LimitMs = std::chrono::milliseconds(Limit).count();
// What the server and a loaded machine add to a wait that hit its limit.
constexpr qint64 SlackMs = 3000;

const QString Accounts = QStringLiteral(R"(
drop table if exists fault_account;
create table fault_account(t_id integer primary key, t_name varchar(20));
insert into fault_account values (1, 'first');
insert into fault_account values (2, 'second');
)");
// Each attempt to save a row counts itself, and the first ones drop their connection
// before anything is committed.
const QString DroppingAttempts = QStringLiteral(R"(
drop sequence if exists fault_attempt;
create sequence fault_attempt;
create or replace function fault_drop() returns trigger language plpgsql as $$ begin if nextval('fault_attempt') <= %1 then perform pg_terminate_backend(pg_backend_pid()); end if; return null; end $$;
create trigger fault_drop after update on fault_account for each statement execute function fault_drop();
)");
const QString AccountsSelect = QStringLiteral("select * from fault_account order by t_id");
const QString FirstName = QStringLiteral("select t_name from fault_account where t_id = 1");

void RestartServer()
{
    TestSupport::StopPostgres();
    TestSupport::ResumePostgres();
}

MainWindowFixture ServerWindow(Backend backend)
{
    TestSupport::ExecutePostgres(TestSupport::DictionaryFixtureSql());
    return MainWindowFixture(backend == Backend::QPSQL ? TestSupport::PostgresUrl() : TestSupport::OdbcDataSource(),
                             TestSupport::PostgresUser(), TestSupport::PostgresPassword());
}

// A second session of the test's own on the same database.
QSqlDatabase OtherSession(const Database& db, const QString& name)
{
    if (db.Path().isEmpty())
        return TestSupport::AddPostgresConnection(name);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    other.setDatabaseName(db.Path());
    other.open();
    return other;
}

void Exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

Rows ReadSqlite(const QString& path, const QString& select)
{
    Rows rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-back"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(select, db);
        while (query.next())
            rows << QStringList{query.value(0).toString()};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read-back"));
    return rows;
}

void Replace(const QString& from, const QString& to)
{
    QCOMPARE(std::rename(qPrintable(from), qPrintable(to)), 0);
}

// A loopback port that takes connections (the kernel completes them) and never answers.
class SilentListener {
public:
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("cannot listen on the loopback interface");
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

using Operation = PendingChange::Operation;

// How a save's commit is held on the server until the test ends it.
enum class Hold {
    // Durable, then waiting for a synchronous standby that never answers.
    AtTheStandby,
    // Before anything is durable: a deferred trigger waits for a lock that the test holds.
    BeforeTheCommitRecord,
};

// How the connection of a held commit is lost.
enum class Loss { BackendEnded, ServerStopped };

// What the save's user is told, and the database then holds.
enum class Outcome { Saved, NotSaved, Untold };

enum class Key { Primary, None };

constexpr int HoldingLock = 4711;

const QString SaveFixture = QStringLiteral(R"(
drop table if exists fault_account;
create table fault_account(t_id integer%1, t_name varchar(20), t_note varchar(20) default 'assigned');
insert into fault_account values (1, 'first', 'one');
insert into fault_account values (2, 'second', 'two');
)");
// Without a key, the row typed in duplicates one already there: only counting tells the
// table with the new row from the table without it.
const QString KeylessTwin = QStringLiteral("insert into fault_account values (3, 'third', 'assigned');\n");
const QString SaveSelect = QStringLiteral("select * from fault_account order by t_id, t_note");

// Only the first commit is held: one sent again goes through, as a repeated save would.
const QString HeldAtTheStandby = QStringLiteral(R"(
drop sequence if exists fault_held;
create sequence fault_held;
create or replace function fault_hold() returns trigger language plpgsql as $$ begin if nextval('fault_held') = 1 then perform set_config('synchronous_commit', 'on', true); end if; return null; end $$;
create trigger fault_hold after insert or update or delete on fault_account for each statement execute function fault_hold();
)");
const QString HeldBeforeTheCommitRecord = QStringLiteral(R"(
drop sequence if exists fault_held;
create sequence fault_held;
create or replace function fault_hold() returns trigger language plpgsql as $$ begin if nextval('fault_held') = 1 then perform pg_advisory_xact_lock(%1); end if; return null; end $$;
create constraint trigger fault_hold after insert or update or delete on fault_account deferrable initially deferred for each row execute function fault_hold();
)");

const QString NotSavedMessage = QStringLiteral(
    "The change was not saved: the connection to the database was lost while it was being committed, and the "
    "database does not hold it.");
const QString UntoldMessage = QStringLiteral(
    "Whether the change to the row with %1 was saved cannot be told: the connection to the database was lost while "
    "it was being committed. Check the row before saving it again.");

const QStringList Inserted = {"3", "third", "assigned"};

// The table's rows once the change is in.
Rows Applied(Operation operation, Rows rows)
{
    switch (operation) {
    case Operation::Insert: rows.insert(2, Inserted); break;
    case Operation::Update: rows[0][1] = "typed"; break;
    case Operation::Delete: rows.removeFirst(); break;
    }
    return rows;
}

// What the grid shows once the change is saved: a new row where it was typed in.
Rows Shown(Operation operation, const Rows& rows)
{
    return operation == Operation::Insert ? Rows {Inserted} + rows : Applied(operation, rows);
}

// The state a grid is left in while its change is not saved.
TDataSetState Unsaved(Operation operation)
{
    switch (operation) {
    case Operation::Insert: return TDataSetState::dsInsert;
    case Operation::Update: return TDataSetState::dsEdit;
    case Operation::Delete: return TDataSetState::dsBrowse;
    }
    return TDataSetState::dsBrowse;
}

// What the grid shows with the change typed in, but not yet saved.
Rows Typed(Operation operation, Rows rows)
{
    switch (operation) {
    case Operation::Insert: rows.prepend({"3", "third", ""}); break;
    case Operation::Update: rows[0][1] = "typed"; break;
    case Operation::Delete: break;
    }
    return rows;
}

// The change made with keys, as a user makes it; moving to the next row saves an edit.
void MakeChange(GridWindow& w, Operation operation)
{
    switch (operation) {
    case Operation::Insert:
        w.Click(0, 0);
        w.Press(Qt::Key_Insert);
        w.Type("3");
        w.Click(0, 1);
        w.Type("third");
        w.Press(Qt::Key_Down);
        break;
    case Operation::Update:
        w.Click(0, 1);
        w.Type("typed");
        w.Press(Qt::Key_Down);
        break;
    case Operation::Delete: {
        const DeleteAnswer yes(true);
        w.Click(0, 0);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        break;
    }
    }
}

// From a session of its own, waits for a save whose commit is held and loses its connection:
// ends its backend, or stops the whole server.
class CommitBreaker {
public:
    explicit CommitBreaker(Loss loss) : thread_(QThread::create([this, loss] { Break(loss); })) { thread_->start(); }
    // Whether a held commit was found and broken.
    bool Join()
    {
        thread_->wait();
        return broken_;
    }

private:
    void Break(Loss loss)
    {
        constexpr int PatienceMs = 20000;
        const QString name = QStringLiteral("breaker");
        int pid = 0;
        {
            QSqlDatabase db = TestSupport::AddPostgresConnection(name);
            QSqlQuery query(db);
            QElapsedTimer waited;
            waited.start();
            while (pid == 0 && waited.elapsed() < PatienceMs) {
                query.exec("select pid from pg_stat_activity where wait_event in ('SyncRep', 'advisory')");
                if (query.next())
                    pid = query.value(0).toInt();
                else
                    QThread::msleep(10);
            }
            if (pid != 0 && loss == Loss::BackendEnded)
                query.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (pid != 0 && loss == Loss::ServerStopped)
            TestSupport::StopPostgres();
        broken_ = pid != 0;
    }

    std::unique_ptr<QThread> thread_;
    bool broken_ = false;
};

void AddServerRows()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("qpsql") << Backend::QPSQL;
    QTest::newRow("odbc") << Backend::ODBC;
}

} // namespace

class TestConnectionFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Connections::SetLimits({Limit, Limit}); }

    // Connections dropped by a restart are opened again: Enter, F5 and Open work at once.
    void commandsWorkAtTheFirstTryAfterARestart_data() { AddServerRows(); }
    void commandsWorkAtTheFirstTryAfterARestart()
    {
        QFETCH(Backend, backend);
        ErrorBoxCapture box;
        MainWindowFixture window = ServerWindow(backend);
        TMainForm& f = window.Form();
        window.Open();
        TestSupport::SelectTable(f, "acc_account");
        TestSupport::PressKey(f, Qt::Key_F5);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));

        RestartServer();
        TestSupport::PressKey(f, Qt::Key_Return);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 5);
        QCOMPARE(f.DBGrid3->DataSource()->rowCount(), 3);

        RestartServer();
        TestSupport::PressKey(f, Qt::Key_F5);
        // Through ODBC the rows come from a load of their own after the key.
        QVERIFY(QTest::qWaitFor([&] { return !f.ADOQuery4->Loading(); }));
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(TestSupport::Column(f.DBGrid4, 0), QStringList{"40702810000000000001"});

        RestartServer();
        window.Open();
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(f.DBGrid1->DataSource()->rowCount(), 3);
    }

    // A row typed into while the server restarts, or is down, is saved on a new connection
    // once the server answers; while it is down the save fails with a clear message and
    // keeps what was typed.
    void typedRowIsSavedOnANewConnection_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("downAtTheSave");
        for (Backend backend : {Backend::QPSQL, Backend::ODBC}) {
            QTest::addRow("%s, restarted", BackendName(backend)) << backend << false;
            QTest::addRow("%s, down at the save", BackendName(backend)) << backend << true;
        }
    }

    void typedRowIsSavedOnANewConnection()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, downAtTheSave);
        Database db(backend);
        db.Execute(Accounts);
        ErrorBoxCapture box;
        GridWindow w(db.ConnectionString(), AccountsSelect);
        w.Click(0, 1);
        w.Type("typed");
        TestSupport::StopPostgres();
        if (downAtTheSave) {
            QElapsedTimer elapsed;
            elapsed.start();
            w.Press(Qt::Key_Down);
            QVERIFY(elapsed.elapsed() < LimitMs + SlackMs);
            QCOMPARE(box.Texts().size(), 1);
            QVERIFY2(box.Texts()[0].contains("127.0.0.1") || box.Texts()[0].contains("connect"), qPrintable(box.Texts()[0]));
            QCOMPARE(w.query.State(), TDataSetState::dsEdit);
            QCOMPARE(w.Cell(0, 1), QString("typed"));
            box.Clear();
        }
        TestSupport::ResumePostgres();
        w.Press(Qt::Key_Down);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(Database(backend).Read(FirstName), Rows{{"typed"}});
    }

    // A save whose connection dropped before its commit was sent runs once more on a new
    // connection, and no more: the server counts the attempts.
    void droppedSaveIsRetriedOnce_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("drops");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString dropped = "FATAL:  terminating connection due to administrator command\n"
                                "CONTEXT:  SQL statement \"SELECT pg_terminate_backend(pg_backend_pid())\"\n"
                                "PL/pgSQL function fault_drop() line 1 at PERFORM\n"
                                "server closed the connection unexpectedly\n"
                                "\tThis probably means the server terminated abnormally\n"
                                "\tbefore or while processing the request.";
        const QString droppedThroughOdbc = dropped + "\n;\nThe connection has been lost.";
        for (Backend backend : {Backend::QPSQL, Backend::ODBC}) {
            QTest::addRow("%s, first attempt dropped", BackendName(backend)) << backend << 1 << QString() << "typed";
            QTest::addRow("%s, every attempt dropped", BackendName(backend))
                << backend << std::numeric_limits<int>::max()
                << (backend == Backend::ODBC ? droppedThroughOdbc : dropped) << "first";
        }
    }

    void droppedSaveIsRetriedOnce()
    {
        QFETCH(Backend, backend);
        QFETCH(int, drops);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Database db(backend);
        db.Execute(Accounts + DroppingAttempts.arg(drops));
        ErrorBoxCapture box;
        GridWindow w(db.ConnectionString(), AccountsSelect);
        w.Click(0, 1);
        w.Type("typed");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), message.isEmpty() ? QStringList() : QStringList {message});
        QCOMPARE(Database(backend).Read("select last_value from fault_attempt"), Rows {{"2"}});
        QCOMPARE(Database(backend).Read(FirstName), Rows {{stored}});
    }

    // A save whose connection is lost after its commit was sent is never written again: the
    // row, read on a new connection, tells whether the database holds the change, the user
    // is told so, and the grid shows a change as saved only when the database holds it.
    void lostCommitIsToldAsTheDatabaseHoldsIt_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Key>("key");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<Loss>("loss");
        QTest::addColumn<Outcome>("outcome");
        struct Case {
            const char* name;
            Hold hold;
            Loss loss;
            Outcome outcome;
        };
        const Case cases[] = {
            {"durable, backend ended", Hold::AtTheStandby, Loss::BackendEnded, Outcome::Saved},
            {"not yet durable, backend ended", Hold::BeforeTheCommitRecord, Loss::BackendEnded, Outcome::NotSaved},
            {"durable, server stopped", Hold::AtTheStandby, Loss::ServerStopped, Outcome::Untold},
        };
        const std::pair<Operation, const char*> operations[] = {
            {Operation::Insert, "insert"}, {Operation::Update, "update"}, {Operation::Delete, "delete"}};
        for (Backend backend : {Backend::QPSQL, Backend::ODBC})
            for (Key key : {Key::Primary, Key::None})
                for (const auto& [operation, operationName] : operations)
                    for (const Case& c : cases)
                        QTest::addRow("%s, %s, %s, %s", BackendName(backend), key == Key::Primary ? "key" : "keyless",
                            operationName, c.name)
                            << backend << key << operation << c.hold << c.loss << c.outcome;
    }

    void lostCommitIsToldAsTheDatabaseHoldsIt()
    {
        QFETCH(Backend, backend);
        QFETCH(Key, key);
        QFETCH(Operation, operation);
        QFETCH(Hold, hold);
        QFETCH(Loss, loss);
        QFETCH(Outcome, outcome);
        Rows initial;
        {
            Database db(backend);
            db.Execute(SaveFixture.arg(key == Key::Primary ? " primary key" : "")
                + (key == Key::None ? KeylessTwin : QString())
                + (hold == Hold::AtTheStandby ? HeldAtTheStandby : HeldBeforeTheCommitRecord.arg(HoldingLock)));
            initial = db.Read(SaveSelect);
        }
        ErrorBoxCapture box;
        GridWindow w(Database(backend).ConnectionString(), SaveSelect);
        bool broken = false;
        {
            QSqlDatabase holder = TestSupport::AddPostgresConnection("holder");
            Exec(holder, QStringLiteral("select pg_advisory_lock(%1)").arg(HoldingLock));
            CommitBreaker breaker(loss);
            MakeChange(w, operation);
            broken = breaker.Join();
            holder.close();
        }
        QSqlDatabase::removeDatabase("holder");
        if (loss == Loss::ServerStopped)
            TestSupport::ResumePostgres();
        QVERIFY2(broken, "no save waited at its commit");

        const Rows stored = Database(backend).Read(SaveSelect);
        switch (outcome) {
        case Outcome::Saved:
            QCOMPARE(box.Texts(), QStringList());
            QCOMPARE(stored, Applied(operation, initial));
            QCOMPARE(TestSupport::Cells(w.grid), Shown(operation, initial));
            QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
            break;
        case Outcome::NotSaved:
            QCOMPARE(box.Texts(), QStringList {NotSavedMessage});
            QCOMPARE(stored, initial);
            QCOMPARE(TestSupport::Cells(w.grid), Typed(operation, initial));
            QCOMPARE(w.query.State(), Unsaved(operation));
            break;
        case Outcome::Untold: {
            const QStringList named = key == Key::Primary
                ? QStringList {"t_id = 1"}
                : QStringList {"t_id = 1", "t_name = 'first'", "t_note = 'one'"};
            const QStringList namedNew = key == Key::Primary
                ? QStringList {"t_id = 3"}
                : QStringList {"t_id = 3", "t_name = 'third'", "t_note = 'assigned'"};
            const QString row = (operation == Operation::Insert ? namedNew : named).join(" and ");
            QCOMPARE(box.Texts(), QStringList {UntoldMessage.arg(row)});
            QCOMPARE(stored, Applied(operation, initial));
            QCOMPARE(TestSupport::Cells(w.grid), Typed(operation, initial));
            QCOMPARE(w.query.State(), Unsaved(operation));
            break;
        }
        }
    }

    // A row that another session holds ends the save at the limit, saying what was waited
    // for; the typing stays, and is saved once the lock is gone.
    void lockedRowEndsTheSaveAtTheLimit_data()
    {
        QTest::addColumn<Backend>("backend");
        for (Backend backend : {Backend::SQLite, Backend::QPSQL, Backend::ODBC})
            QTest::newRow(BackendName(backend)) << backend;
    }

    void lockedRowEndsTheSaveAtTheLimit()
    {
        QFETCH(Backend, backend);
        Database db(backend);
        db.Execute(Accounts);
        ErrorBoxCapture box;
        GridWindow w(db.ConnectionString(), AccountsSelect);
        w.Click(0, 1);
        w.Type("typed");
        {
            QSqlDatabase other = OtherSession(db, "holder");
            QVERIFY(other.transaction());
            Exec(other, backend == Backend::SQLite ? "update fault_account set t_name = t_name where t_id = 2"
                                                   : "select * from fault_account where t_id = 1 for update");
            QElapsedTimer elapsed;
            elapsed.start();
            w.Press(Qt::Key_Down);
            QVERIFY2(elapsed.elapsed() >= LimitMs - 100 && elapsed.elapsed() < LimitMs + SlackMs,
                     qPrintable(QString::number(elapsed.elapsed())));
            QCOMPARE(box.Texts().size(), 1);
            QVERIFY2(box.Texts()[0].startsWith("Gave up after waiting 2 s for data that another session holds locked: "),
                     qPrintable(box.Texts()[0]));
            QCOMPARE(w.query.State(), TDataSetState::dsEdit);
            QCOMPARE(w.Cell(0, 1), QString("typed"));
            other.rollback();
            other.close();
        }
        QSqlDatabase::removeDatabase("holder");
        box.Clear();
        w.Press(Qt::Key_Down);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(db.Read(FirstName), Rows{{"typed"}});
    }

    // A table under an exclusive lock ends Enter at the limit with the error box.
    void lockedTableEndsTheReadAtTheLimit_data() { AddServerRows(); }
    void lockedTableEndsTheReadAtTheLimit()
    {
        QFETCH(Backend, backend);
        ErrorBoxCapture box;
        MainWindowFixture window = ServerWindow(backend);
        TMainForm& f = window.Form();
        window.Open();
        TestSupport::SelectTable(f, "acc_account");
        {
            QSqlDatabase other = TestSupport::AddPostgresConnection("holder");
            QVERIFY(other.transaction());
            Exec(other, "lock table fmt_fields in access exclusive mode");
            QElapsedTimer elapsed;
            elapsed.start();
            TestSupport::PressKey(f, Qt::Key_Return);
            QVERIFY2(elapsed.elapsed() < LimitMs + SlackMs, qPrintable(QString::number(elapsed.elapsed())));
            QCOMPARE(box.Texts().size(), 1);
            QVERIFY2(box.Texts()[0].startsWith("Gave up after waiting 2 s"), qPrintable(box.Texts()[0]));
            other.rollback();
            other.close();
        }
        QSqlDatabase::removeDatabase("holder");
        box.Clear();
        TestSupport::PressKey(f, Qt::Key_Return);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 5);
    }

    // A server that takes the connection and never answers ends Open at the limit.
    void silentServerEndsTheConnectionAtTheLimit()
    {
        const SilentListener silent;
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(
            QStringLiteral("postgresql://127.0.0.1:%1/db").arg(silent.Port()), "u", "p"));
        query.SQLAdd("select 1");
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            query.Open();
            QFAIL("opened");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().startsWith("The database did not answer within 2 s of connecting: "),
                     qPrintable(e.Message()));
        }
        QVERIFY2(elapsed.elapsed() < LimitMs + SlackMs, qPrintable(QString::number(elapsed.elapsed())));
    }

    // A SQLite file replaced by rename is read afresh; a removed one fails clearly, never
    // showing the old contents.
    void replacedOrRemovedSqliteFileIsNoticed()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::CreateSqliteDatabase(dir, TestSupport::DictionaryFixtureSql());
        const QString replacement = TestSupport::CreateSqliteDatabase(
            dir, TestSupport::DictionaryFixtureSql() + "update fmt_fields set t_name = 'renamed' where t_id = 20;\n"
                     "update acc_account set t_note = 'restored';\n", "replacement.db");
        ErrorBoxCapture box;
        MainWindowFixture window(path);
        TMainForm& f = window.Form();
        window.Open();
        TestSupport::SelectTable(f, "acc_account");
        TestSupport::PressKey(f, Qt::Key_F5);
        QCOMPARE(TestSupport::Column(f.DBGrid2, 0).value(0), QString("t_account"));

        Replace(replacement, path);
        TestSupport::PressKey(f, Qt::Key_F5);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(TestSupport::Column(f.DBGrid2, 0).value(0), QString("renamed"));
        QCOMPARE(TestSupport::Column(f.DBGrid4, 4), QStringList{"restored"});

        QVERIFY(QFile::remove(path));
        TestSupport::PressKey(f, Qt::Key_Return);
        QCOMPARE(box.Texts(), QStringList{"Database file not found: " + path + "."});
        QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 0);
        box.Clear();
        window.Open();
        QCOMPARE(box.Texts(), QStringList{"Database file not found: " + path + "."});
        QCOMPARE(f.DBGrid1->DataSource()->rowCount(), 0);
    }

    // A row typed before the file was replaced is saved into the new file, matched on its
    // original values there.
    void typedRowGoesToTheReplacingFile()
    {
        Database db(Backend::SQLite);
        db.Execute(Accounts);
        const QString copy = db.Path() + ".new";
        QVERIFY(QFile::copy(db.Path(), copy));
        ErrorBoxCapture box;
        GridWindow w(db.ConnectionString(), AccountsSelect);
        w.Click(0, 1);
        w.Type("typed");
        Replace(copy, db.Path());
        w.Press(Qt::Key_Down);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(ReadSqlite(db.Path(), FirstName), Rows{{"typed"}});
    }
};

QTEST_MAIN(TestConnectionFaults)
#include "tst_connectionfaults.moc"
