#include "LoadTestSupport.h"
#include "platform/core/Exceptions.h"
#include "support/EditingFixture.h"

#include <QTimer>
#include <memory>

using namespace EditingTest;
using namespace LoadTest;

namespace {

// Rows of the results the slow statements give.
constexpr int ResultRows = 1000;
// Longer than any gap of the event loop that a load through the driver may cause, far
// shorter than the driver's wait in these tests.
constexpr qint64 AnswerMs = 250;
// How soon a cancelled statement ends in the driver: far sooner than a statement of the
// tests would end by itself, or by the connection's query timeout.
constexpr int CancelledMs = 2000;

// A wait of a few seconds, or one longer than any test waits for it.
enum class Wait { Seconds, Long };

// A table behind a data source, and a statement of ResultRows rows over it that keeps the driver
// busy before it gives any row: psqlODBC's default settings read the whole result inside the
// run, and so does the SQLite ODBC driver.
QString SlowStatement(Backend backend, Database& db, Wait wait)
{
    if (backend == Backend::ODBC) {
        db.Execute(QStringLiteral("drop table if exists odbc_wait;\n"
                                  "create table odbc_wait(id integer primary key, v varchar(20));\n"
                                  "insert into odbc_wait select g, 'v' || g from generate_series(1, %1) g;\n")
                       .arg(ResultRows));
        return QStringLiteral("select odbc_wait.* from odbc_wait, pg_sleep(%1)").arg(wait == Wait::Seconds ? 2 : 60);
    }
    const int others = wait == Wait::Seconds ? 50000 : 1000000;
    db.Execute(QStringLiteral("drop table if exists odbc_wait;\n"
                              "create table odbc_wait(id integer primary key, v varchar(20));\n"
                              "insert into odbc_wait with recursive n(i) as (select 1 union all select i + 1 from n"
                              " where i < %1) select i, 'v' || i from n;\n")
                   .arg(others));
    // Each of the first ResultRows rows is compared with every row, which no index shortens.
    return QStringLiteral("select a.* from odbc_wait a where a.id <= %1"
                          " and (select count(*) from odbc_wait b where b.v <> a.v) >= 0")
        .arg(ResultRows);
}

// Backends of other clients still running a statement that sleeps: the load's, and the
// count's beside it.
int SleepingBackends(Database& db)
{
    return db
        .Read("select count(*) from pg_stat_activity where state = 'active' and query like '%pg_sleep(%'"
              " and query not like '%pg_stat_activity%'")
        .at(0)
        .at(0)
        .toInt();
}

} // namespace

Q_DECLARE_METATYPE(Backend)

// Through an ODBC driver that reads the whole result before it gives the first row, F5 leaves
// the window answering while the driver waits, and Esc, a close or a new load end the wait.
class TestOdbcLoad : public QObject {
    Q_OBJECT

private slots:
    void backends_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("psqlodbc") << Backend::ODBC;
        QTest::newRow("sqlite odbc") << Backend::OdbcSqlite;
    }

    // Opening returns at once, the status says the load runs, a timer keeps ticking and
    // paints go on while the driver waits, and every row comes in the end.
    void windowAnswersDuringTheDriversWait_data() { backends_data(); }
    void windowAnswersDuringTheDriversWait()
    {
        QFETCH(Backend, backend);
        Database db(backend);
        TestSupport::ErrorBoxCapture box;
        LoadWindow w(db.ConnectionString(), SlowStatement(backend, db, Wait::Seconds));
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            ++ticks;
        });

        QElapsedTimer clock;
        clock.start();
        w.query.Open();
        const qint64 opened = clock.elapsed();
        sinceTick.start();
        ticker.start(5);
        QVERIFY2(opened < AnswerMs, qPrintable(QString::number(opened)));
        QVERIFY(w.query.Loading());
        QCOMPARE(w.status->text(), QString("Загружено строк: 0…"));
        QTest::qWait(200);
        QVERIFY(w.query.Loading());
        QVERIFY2(ticks > 5, qPrintable(QStringLiteral("%1 ticks, %2 ms apart at most").arg(ticks).arg(longestGap)));
        const QImage painted = w.grid->grab().toImage();
        QVERIFY(!painted.isNull());

        QVERIFY(w.Loaded());
        ticker.stop();
        QVERIFY2(longestGap < AnswerMs, qPrintable(QString::number(longestGap)));
        QVERIFY(!w.query.LoadCut());
        QCOMPARE(w.query.RecordCount(), ResultRows);
        QCOMPARE(w.status->text(), QString("Строк: %1").arg(ResultRows));
        QCOMPARE(box.Texts(), QStringList());
    }

    // Esc in the grid while the driver waits stops the load at once, cancels the statement
    // where it runs, and leaves the grid to work with: a new load reads everything, and an
    // edit is written.
    void escDuringTheDriversWait_data() { backends_data(); }
    void escDuringTheDriversWait()
    {
        QFETCH(Backend, backend);
        Database db(backend);
        TestSupport::ErrorBoxCapture box;
        LoadWindow w(db.ConnectionString(), SlowStatement(backend, db, Wait::Long));
        w.query.Open();
        QTest::qWait(300);
        QVERIFY(w.query.Loading());
        if (backend == Backend::ODBC)
            QVERIFY(WaitFor([&] { return SleepingBackends(db) == 2; }));

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QVERIFY2(clock.elapsed() < AnswerMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!w.query.Loading());
        QVERIFY(w.query.LoadCut());
        QCOMPARE(w.status->text(), QString("Загрузка остановлена, строк: 0"));
        // Well before the driver's query timeout would end the statement.
        if (backend == Backend::ODBC) {
            QVERIFY(WaitFor([&] { return SleepingBackends(db) == 0; }, CancelledMs));
        } else {
            // The cancelled read lets go of the file: a writer no longer waits for it.
            db.Execute("pragma busy_timeout = 0;\n");
            QVERIFY(WaitFor(
                [&] {
                    return db.Connection().exec("update odbc_wait set v = 'free' where id = 1").lastError().type()
                        == QSqlError::NoError;
                },
                CancelledMs));
        }

        w.query.Close();
        w.query.SQLClear();
        w.query.SQLAdd(QStringLiteral("select * from odbc_wait where id <= %1").arg(ResultRows));
        w.query.Open();
        QVERIFY(w.Loaded());
        QCOMPARE(w.query.RecordCount(), ResultRows);
        w.query.Fields(1)->SetAsString("typed");
        w.query.Post();
        QCOMPARE(db.Read("select v from odbc_wait where id = 1"), EditingTest::Rows({{"typed"}}));
        QCOMPARE(box.Texts(), QStringList());
    }

    // A close or a new load while the driver waits, and a query that goes away mid-load (as at
    // the program's end), leave nothing running and break nothing.
    void closeAndReopenDuringTheDriversWait_data() { backends_data(); }
    void closeAndReopenDuringTheDriversWait()
    {
        QFETCH(Backend, backend);
        Database db(backend);
        const QString slow = SlowStatement(backend, db, Wait::Long);
        {
            LoadWindow w(db.ConnectionString(), slow);
            w.query.Open();
            QTest::qWait(100);
            w.query.Close();
            w.query.Open();
            QVERIFY(w.query.Loading());
            QTest::qWait(100);
            w.query.SQLClear();
            w.query.SQLAdd(QStringLiteral("select * from odbc_wait where id <= %1").arg(ResultRows));
            w.query.Open();
            QVERIFY(w.Loaded());
            QCOMPARE(w.query.RecordCount(), ResultRows);
            QVERIFY(!w.query.LoadCut());
            w.query.Close();
            w.query.SQLClear();
            w.query.SQLAdd(slow);
            w.query.Open();
            QTest::qWait(100);
            QVERIFY(w.query.Loading());
        }
        if (backend == Backend::ODBC)
            QVERIFY(WaitFor([&] { return SleepingBackends(db) == 0; }));
    }

    // psqlODBC with the data source's default settings: the first rows are in while the server
    // still works on later ones, as the load reads through a cursor in blocks.
    void psqlodbcStreamsWithDefaultSettings()
    {
        Database db(Backend::ODBC);
        TestSupport::ErrorBoxCapture box;
        constexpr int rows = 20000;
        // The server stops at a row well past the first block, for longer than the test waits
        // for the first rows.
        LoadWindow w(db.ConnectionString(),
                     QStringLiteral("select g as id, pg_sleep(case when g = %1 then 3 else 0 end)::text as pause"
                                    " from generate_series(1, %2) g")
                         .arg(rows / 2)
                         .arg(rows));
        w.query.Open();
        QVERIFY(WaitFor([&] { return w.query.RecordCount() > 0; }, 2000));
        QVERIFY(w.query.Loading());
        QVERIFY(w.Loaded());
        QVERIFY(!w.query.LoadCut());
        QCOMPARE(w.query.RecordCount(), rows);
        QCOMPARE(box.Texts(), QStringList());
    }

    // A statement the database refuses fails at open, as any other query's, and the query stays
    // closed; one that fails while the driver runs it keeps what it read (nothing) and says the
    // load stopped, with no box: F5 is silent.
    void failures_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failing");
        // Past the row that fails, after the driver has waited a while.
        QTest::newRow("psqlodbc")
            << Backend::ODBC
            << QStringLiteral("select id, 1 / (id - %1) as q from odbc_wait, pg_sleep(0.5)").arg(ResultRows / 2);
        QTest::newRow("sqlite odbc") << Backend::OdbcSqlite
                                     << QStringLiteral("select id, abs(iif(id = %1, -9223372036854775807 - 1, id)) as q"
                                                       " from odbc_wait a where id <= %2"
                                                       " and (select count(*) from odbc_wait b where b.v <> a.v) >= 0")
                                            .arg(ResultRows / 2)
                                            .arg(ResultRows);
    }
    void failures()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, failing);
        Database db(backend);
        SlowStatement(backend, db, Wait::Seconds);
        TestSupport::ErrorBoxCapture box;
        {
            LoadWindow w(db.ConnectionString(), QStringLiteral("select * from no_such_table"));
            try {
                w.query.Open();
                QFAIL("a missing table opened");
            } catch (const EDatabaseError& e) {
                QVERIFY2(e.Message().contains("no_such_table"), qPrintable(e.Message()));
            }
            QVERIFY(!w.query.Active());
        }
        LoadWindow w(db.ConnectionString(), failing);
        w.query.Open();
        QVERIFY(w.Loaded());
        QVERIFY(w.query.LoadCut());
        QCOMPARE(w.query.RecordCount(), 0);
        QCOMPARE(w.status->text(), QString("Загрузка остановлена, строк: 0"));
        QCOMPARE(box.Texts(), QStringList());
    }
};

QTEST_MAIN(TestOdbcLoad)
#include "tst_odbcload.moc"
