// A SQLite load read on a thread of its own, on a connection of its own: what the thread can
// get wrong beside the rows themselves (a batch lost at the end, an error, a stop that does not
// reach a read waiting for a lock, a change the window does not hear of).

#include "LoadTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"
#include "platform/sql/dispatch/RowSources.h"
#include "support/EditingFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

using namespace EditingTest;
using namespace LoadTest;

namespace {

// What opening reads on the window's thread, and what the load's thread reads at a time
// and reads ahead of the window.
constexpr int FirstRows = 256;
constexpr int Batch = 1024;
constexpr int BatchesAhead = 16;

// How the table's rows are addressed by the pages of a rollback journal.
enum class Key { RowNumber, PrimaryKey };

// A table t of ids 1..rows with a text, in the given journal.
void MakeTable(Database& db, Journal journal, int rows, Key key = Key::RowNumber)
{
    db.Execute(QStringLiteral("pragma journal_mode = %1;\n"
                              "create table t(id integer primary key, v text)%2;\n"
                              "insert into t with recursive n(i) as (select 1 union all select i + 1 from n"
                              " where i < %3) select i, 'v' || i from n;\n")
                   .arg(journal == Journal::Wal ? "wal" : "delete")
                   .arg(key == Key::PrimaryKey ? " without rowid" : "")
                   .arg(rows));
}

// Lets the window take rows until the load's thread reads ahead.
void ReadAhead(const TADOQuery& query)
{
    while (query.RecordCount() <= FirstRows)
        QApplication::processEvents();
}

// The rows a read of "select * from t" on a connection of its own gives before it fails, and
// its error's text; the rows are read in two steps when asked, so that a stream reads the rest
// on its thread.
struct Read {
    QList<qint64> ids;
    QString error;
};
Read ReadUntilError(const QString& path, bool stream, const std::function<void()>& between = {})
{
    Read read;
    const QString name = QStringLiteral("threaded-load-read");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        RecordBuffer buffer;
        const QString sql = QStringLiteral("select * from t");
        try {
            std::unique_ptr<RowSource> rows = stream ? RowSources::Stream(db, sql) : RowSources::Execute(db, sql);
            buffer.Reset(int(rows->Columns().size()));
            rows->Fetch(buffer, FirstRows);
            rows->Fetch(buffer, 1);
            if (between)
                between();
            rows->FetchAll(buffer);
        } catch (const EDatabaseError& e) {
            read.error = e.Message();
        }
        for (int row = 0; row < buffer.RowCount(); ++row)
            read.ids << buffer.ValueAt(row, 0).toLongLong();
    }
    // As the program closes its connections: the statements it keeps on them go first.
    Connections::Disconnect(name);
    return read;
}

} // namespace

Q_DECLARE_METATYPE(Journal)
Q_DECLARE_METATYPE(Key)

class TestThreadedLoad : public QObject {
    Q_OBJECT

private slots:
    // A damaged file under the load: its thread meets the damage, the rows read before it stay,
    // the load says it stopped, and the error is the one a read on the window's thread gives.
    void damageUnderTheReadCutsTheLoad_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::newRow("rollback") << Journal::Rollback;
        QTest::newRow("wal") << Journal::Wal;
    }
    void damageUnderTheReadCutsTheLoad()
    {
        QFETCH(Journal, journal);
        // Enough that the first slice that takes rows from the thread leaves pages to read.
        constexpr int Rows = 1000000;
        // The table's first pages are read as the load opens; the second half of the file goes
        // once the load's thread reads.
        const auto damaged = [&](Database& db) {
            MakeTable(db, journal, Rows);
            if (journal == Journal::Wal)
                db.Execute("pragma wal_checkpoint(truncate);\n");
            // Whole pages go: a page cut in two may read as rows of garbage, in any reader.
            const qint64 page = db.Read("pragma page_size").at(0).at(0).toLongLong();
            const qint64 half = QFileInfo(db.Path()).size() / 2 / page * page;
            return [&db, half] { QVERIFY(QFile::resize(db.Path(), half)); };
        };

        Database read(Backend::SQLite);
        const Read streamed = ReadUntilError(read.Path(), true, damaged(read));
        const Read plain = ReadUntilError(read.Path(), false);
        QVERIFY(!plain.error.isEmpty());
        QCOMPARE(streamed.error, plain.error);
        QVERIFY(streamed.ids.size() >= FirstRows && streamed.ids.size() < Rows);
        QCOMPARE(streamed.ids, Range(1, streamed.ids.size()));

        Database loaded(Backend::SQLite);
        const auto cut = damaged(loaded);
        TestSupport::ErrorBoxCapture box;
        SliceLoad load(loaded.ConnectionString(), "t");
        ReadAhead(load.query);
        cut();
        QVERIFY(load.Loaded());
        QVERIFY(load.query.LoadCut());
        QCOMPARE(load.Ids(), Range(1, load.query.RecordCount()));
        QCOMPARE(load.status.text(), QStringLiteral("Загрузка остановлена, строк: %1").arg(load.query.RecordCount()));
        QCOMPARE(box.Texts(), QStringList());
    }

    // Every row once where the read ends on a whole batch, one short of it and one past it,
    // and where it fills what the thread may read ahead.
    void everyRowAtBatchEdges_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<int>("rows");
        const int edges[] = {FirstRows, FirstRows + Batch - 1, FirstRows + Batch, FirstRows + Batch + 1,
            FirstRows + Batch * BatchesAhead, FirstRows + Batch * BatchesAhead + 1};
        for (const int rows : edges) {
            QTest::addRow("rollback, %d", rows) << Journal::Rollback << rows;
            QTest::addRow("wal, %d", rows) << Journal::Wal << rows;
        }
    }
    void everyRowAtBatchEdges()
    {
        QFETCH(Journal, journal);
        QFETCH(int, rows);
        Database db(Backend::SQLite);
        MakeTable(db, journal, rows);
        SliceLoad load(db.ConnectionString(), "t");
        QVERIFY(load.Loaded());
        QVERIFY(!load.query.LoadCut());
        QCOMPARE(load.Ids(), Range(1, rows));
        QCOMPARE(load.status.text(), QStringLiteral("Строк: %1").arg(rows));
    }

    // Another client's commit once the thread reads ahead is told when the window takes the
    // rows read after it; the user's own commits are not, and their rows show once.
    void commitsWhileReadingAhead_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<Key>("key");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("told");
        QTest::newRow("other client") << Journal::Rollback << Key::RowNumber << false << true << true;
        QTest::newRow("own") << Journal::Rollback << Key::RowNumber << true << false << false;
        QTest::newRow("own, then other client") << Journal::Rollback << Key::RowNumber << true << true << true;
        QTest::newRow("no row numbers, other client") << Journal::Rollback << Key::PrimaryKey << false << true << true;
        QTest::newRow("no row numbers, own") << Journal::Rollback << Key::PrimaryKey << true << false << false;
        QTest::newRow("wal, own, then other client") << Journal::Wal << Key::RowNumber << true << true << false;
    }
    void commitsWhileReadingAhead()
    {
        QFETCH(Journal, journal);
        QFETCH(Key, key);
        QFETCH(bool, own);
        QFETCH(bool, other);
        QFETCH(bool, told);
        // Enough that the first slice that takes rows from the thread leaves pages to read.
        constexpr int Rows = 1000000;
        Database db(Backend::SQLite);
        MakeTable(db, journal, Rows, key);
        TestSupport::ErrorBoxCapture box;
        SliceLoad load(db.ConnectionString(), "t");
        ReadAhead(load.query);
        QVERIFY(load.query.RecordCount() < Rows - Batch * BatchesAhead);
        if (own) {
            // A row changed among those read, and one added beyond everything.
            load.query.SetRecNo(2);
            load.query.Fields(1)->SetAsString("mine");
            load.query.Post();
            load.query.Insert();
            load.query.Fields(0)->SetAsString(QString::number(Rows * 5));
            load.query.Fields(1)->SetAsString("mine");
            load.query.Post();
        }
        if (other) {
            TestSupport::ExecuteSqlite(db.Path(), QStringLiteral("update t set v = 'theirs' where id = %1").arg(Rows));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(load.Loaded());
        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(!load.query.LoadCut());
        QCOMPARE(load.query.LoadSawChanges(), told);
        QList<qint64> shown = load.Ids();
        std::sort(shown.begin(), shown.end());
        QList<qint64> stored;
        for (const QStringList& row : db.Read("select id from t order by id"))
            stored << row.at(0).toLongLong();
        QCOMPARE(shown, stored);
        QCOMPARE(load.status.text(),
            told ? QStringLiteral("Прочитано строк: %1 %2").arg(stored.size()).arg(ChangedNote)
                 : QStringLiteral("Строк: %1").arg(stored.size()));
    }

    // While another client holds the database's exclusive lock under a rollback journal, the
    // load's thread waits for it, the window does not, not even for a slice's length once it
    // has no rows to take; a stop or a close returns at once and the thread ends soon after,
    // long before the lock would time out.
    void stopWhileTheReadWaitsForALock_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("stop") << false;
        QTest::newRow("close") << true;
    }
    void stopWhileTheReadWaitsForALock()
    {
        QFETCH(bool, close);
        // Enough that the count is in well before the load.
        constexpr int Rows = 1000000;
        Database db(Backend::SQLite);
        MakeTable(db, Journal::Rollback, Rows);
        const int threads = Threads();
        SliceLoad load(db.ConnectionString(), "t");
        ReadAhead(load.query);
        // The count's thread is done, so that only the load's waits for the lock.
        QVERIFY(WaitFor([&] { return load.query.CountedRows().has_value() || !load.query.Loading(); }));
        QVERIFY(load.query.Loading());

        QSqlQuery lock(db.Connection());
        QVERIFY(lock.exec("begin exclusive"));
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> passes;
        while (clock.elapsed() < 500) {
            QElapsedTimer pass;
            pass.start();
            QApplication::processEvents();
            passes.push_back(pass.elapsed());
        }
        std::sort(passes.begin(), passes.end());
        QVERIFY2(passes.back() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(passes.back())));
        // The rows read ahead go in the first passes; a pass after them only looks.
        const qint64 typical = passes[passes.size() / 2];
        QVERIFY2(typical < 5, qPrintable(QStringLiteral("a pass took %1 ms").arg(typical)));
        QVERIFY(load.query.Loading());

        clock.restart();
        if (close)
            load.query.Close();
        else
            load.query.StopLoading();
        QVERIFY2(clock.elapsed() < 100, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
        QVERIFY(!load.query.Loading());
        QVERIFY(WaitFor([&] { return Threads() == threads; }, 1000));
        QVERIFY(lock.exec("rollback"));

        // A reload reads the whole table.
        load.query.Close();
        load.query.Open();
        QVERIFY(load.Loaded());
        QCOMPARE(load.query.RecordCount(), Rows);
    }
};

QTEST_MAIN(TestThreadedLoad)
#include "tst_threadedload.moc"
