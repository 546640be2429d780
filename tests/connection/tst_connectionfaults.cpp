#include "app/TMainForm.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"
#include "support/EditingFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <arpa/inet.h>
#include <cstdio>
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
        QCOMPARE(f.DBGrid2->model()->rowCount(), 5);
        QCOMPARE(f.DBGrid3->model()->rowCount(), 3);

        RestartServer();
        TestSupport::PressKey(f, Qt::Key_F5);
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(TestSupport::Column(f.DBGrid4, 0), QStringList{"40702810000000000001"});

        RestartServer();
        window.Open();
        QVERIFY2(box.Texts().isEmpty(), qPrintable(box.Texts().join(" | ")));
        QCOMPARE(f.DBGrid1->model()->rowCount(), 3);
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
        QCOMPARE(f.DBGrid2->model()->rowCount(), 5);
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
        QCOMPARE(f.DBGrid2->model()->rowCount(), 0);
        box.Clear();
        window.Open();
        QCOMPARE(box.Texts(), QStringList{"Database file not found: " + path + "."});
        QCOMPARE(f.DBGrid1->model()->rowCount(), 0);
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
