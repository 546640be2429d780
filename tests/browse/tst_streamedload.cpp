#include "LoadTestSupport.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/dispatch/Connect.h"
#include "platform/sql/dispatch/RowSources.h"
#include "support/EditingFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>

using namespace EditingTest;
using namespace LoadTest;

namespace {

constexpr int BigRows = 200000;
const QString Loader = QStringLiteral("streamed-load-test");

// Every cell of a whole result as its kind and its shown text, and the columns' description.
QStringList Everything(RowSource& source)
{
    RecordBuffer buffer;
    buffer.Reset(int(source.Columns().size()));
    source.FetchAll(buffer);
    QStringList cells;
    for (const ResultColumn& c : source.Columns())
        cells << QStringLiteral("%1 numeric=%2 comparable=%3 width=%4").arg(c.name).arg(c.numeric).arg(c.comparable)
                     .arg(c.displayWidth);
    for (int row = 0; row < buffer.RowCount(); ++row)
        for (int column = 0; column < buffer.ColumnCount(); ++column)
            cells << QStringLiteral("%1:%2").arg(int(buffer.KindAt(row, column))).arg(buffer.DisplayText(row, column));
    return cells;
}

// Backends of other clients that are running or ran a load's COPY.
int CopyBackends(Database& db)
{
    return db.Read("select count(*) from pg_stat_activity where query like 'copy (%' and pid <> pg_backend_pid()")
        .at(0).at(0).toInt();
}

// A big table on the test server, and a query over it that loads incrementally.
struct BigLoad {
    Database db{Backend::QPSQL};
    TADOQuery query{QStringLiteral("ADOQuery4")};

    explicit BigLoad(const QString& sql = QStringLiteral("select * from streamed_big"))
    {
        db.Execute(QStringLiteral("drop table if exists streamed_big;\n"
                                  "create table streamed_big(t_id integer primary key, t_name varchar(20));\n"
                                  "insert into streamed_big select g, 'row ' || g from generate_series(1, %1) g;\n")
                       .arg(BigRows));
        query.SetConnectionString(db.ConnectionString());
        query.SetIncremental(true);
        query.SQLAdd(sql);
    }
    bool Loaded() { return WaitFor([&] { return !query.Loading(); }); }
};

// Rows of a table bigger than what opening reads, so that the load goes on in slices.
constexpr int SliceRows = 1000;

// What happens to a table while its load runs and once its count is in.
enum class Change { None, OtherInsertsAhead, OtherDeletesUnread, OwnInsert };

// A table name as F5 writes it, quoted part by part for the SQL that makes it.
QString QuotedName(const QString& name)
{
    QStringList parts = name.split(u'.');
    for (QString& part : parts)
        part = u'"' + part + u'"';
    return parts.join(u'.');
}

// How a table's rows are addressed: by row number, or, in a table without row numbers, by
// its primary key; or not at all, where the table's columns hide every name of its row number.
enum class Key { RowNumber, Integer, GroupAndInteger, Hidden };

// "create table" for a table of ids 1..SliceRows, each with a text. The key of GroupAndInteger
// is (группа, id): a group of a hundred ids whose name alternates in case, so that only the
// key's own collation (nocase, not the column's) puts the groups, and so the ids, in order,
// and pages end inside groups.
QString SliceTableSql(const QString& name, Key key = Key::RowNumber, int rows = SliceRows)
{
    const QString columns[] = {
        QStringLiteral("id integer primary key, v varchar(20))"),
        QStringLiteral("id integer primary key, v varchar(20)) without rowid"),
        QStringLiteral("id integer not null, v varchar(20), \"группа\" text,"
                       " primary key (\"группа\" collate nocase, id)) without rowid"),
        QStringLiteral("id integer, v varchar(20), rowid integer, _rowid_ integer, oid integer)"),
    };
    const QString group = key == Key::GroupAndInteger
        ? QStringLiteral(", printf('%s%02d', iif(i / 100 % 2, 'G', 'g'), i / 100)")
        : key == Key::Hidden ? QStringLiteral(", i, i, i")
                             : QString();
    return QStringLiteral("drop table if exists %1;\n"
                          "create table %1(%2;\n"
                          "insert into %1 with recursive n(i) as (select 1 union all select i + 1 from n"
                          " where i < %3) select i, 'v' || i%4 from n;\n")
        .arg(QuotedName(name), columns[int(key)])
        .arg(rows)
        .arg(group);
}

// Rows of a table whose load runs over many slices, while its count, beside it, is soon in.
constexpr int CountRows = 200000;

// A table of ids 1..rows on the backend, SQLite's with the given journal.
void MakeIdTable(Database& db, Backend backend, Journal journal, const QString& name, int rows)
{
    if (backend == Backend::SQLite)
        db.Execute(QStringLiteral("pragma journal_mode = %1;\n").arg(journal == Journal::Wal ? "wal" : "delete")
            + SliceTableSql(name, Key::RowNumber, rows));
    else
        db.Execute(QStringLiteral("drop table if exists %1;\n"
                                  "create table %1(id bigint primary key, v varchar(20));\n"
                                  "insert into %1 select g, 'v' || g from generate_series(1, %2) g;\n")
                       .arg(name)
                       .arg(rows));
}

// Lets a load go on one slice at a time, with time between slices for the count's thread,
// until the count is in or the load ends. The first pause gives the count's thread time to
// connect: the rest of the load may take no longer.
void SlicesUntilCounted(TADOQuery& query)
{
    QThread::msleep(1000);
    while (query.Loading() && !query.CountedRows()) {
        QThread::msleep(100);
        QApplication::processEvents();
    }
}

} // namespace

Q_DECLARE_METATYPE(Journal)
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(Backend)
Q_DECLARE_METATYPE(Change)

// A PostgreSQL load streams on a connection of its own, beside the driver's, which stays
// free for the edits made meanwhile; ODBC results come in bound arrays of rows.
class TestStreamedLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server's zone is UTC: instants must come in the client's.
        qputenv("PGTZ", "Asia/Tokyo");
    }

    // What COPY's text format escapes, what the session's settings shape, and every kind of
    // value: the streamed rows are those of the whole result, cell for cell.
    void streamedRowsAreTheWholeResults_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("the driver's settings") << QString();
        QTest::newRow("value formats set by the session") << QStringLiteral(
            "set intervalstyle = 'sql_standard'; set timezone = 'America/St_Johns'; set bytea_output = 'hex'; "
            "set search_path = streamed_schema, public; set extra_float_digits = 0");
    }
    void streamedRowsAreTheWholeResults()
    {
        QFETCH(QString, session);
        Database db(Backend::QPSQL);
        db.Execute(R"(
drop schema if exists streamed_schema cascade;
create schema streamed_schema;
create table streamed_schema.streamed_values(k integer, t text, n numeric, f float8, r real, ts timestamptz,
  i interval, b bytea, j json, a int[], u uuid, bo boolean, c char(4), big bigint);
insert into streamed_schema.streamed_values values
  (1, E'tab\there, line\nbreak, cr\r, back\\slash, \\N', 123456789012345678901234567890.123456789, 0.1, 1.5,
   '2024-01-01 10:00:00.000001+00', '1 day 02:03:04.5', E'\\x00ff5c0a', '{"a": "\\t"}', '{1,NULL,3}',
   'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', true, 'ab', 9223372036854775807),
  (2, '', 'NaN', 'Infinity', '-0', null, null, '', null, '{}', null, false, null, -9223372036854775808),
  (3, '\N', -0.000000000000000000001, 1e-308, 3.4e38, 'infinity', '-1 year', null, '[]', null, null, null, '', 0),
  (4, 'Ёлка 𝄞 ✓', 0, -2.2250738585072014e-308, null, '2024-07-01 00:00:00+05:30', '0', E'\\\\', 'null', '{{1},{2}}',
   null, null, '    ', null),
  (5, null, null, null, null, null, null, null, null, null, null, null, null, null);
)");
        const QString sql = QStringLiteral("select * from streamed_values order by k -- a comment at the end");
        Connections::RunReconnectingOnce(Loader, db.ConnectionString(), [&](QSqlDatabase& connection) {
            QSqlQuery("set search_path = streamed_schema, public", connection);
            if (!session.isEmpty())
                QVERIFY(QSqlQuery(connection).exec(session));
            const auto whole = RowSources::Execute(connection, sql);
            const auto streamed = RowSources::Stream(connection, sql);
            QCOMPARE(CopyBackends(db), 1);
            QCOMPARE(Everything(*streamed), Everything(*whole));
        });
        Connections::Disconnect(Loader);
        QVERIFY(WaitFor([&] { return CopyBackends(db) == 0; }));
    }

    // A statement that COPY refuses still gives its rows; one that fails says why, as before.
    void statementsCopyRefuses()
    {
        Database db(Backend::QPSQL);
        Connections::RunReconnectingOnce(Loader, db.ConnectionString(), [&](QSqlDatabase& connection) {
            RecordBuffer buffer;
            const auto shown = RowSources::Stream(connection, "show timezone");
            buffer.Reset(1);
            shown->FetchAll(buffer);
            QCOMPARE(buffer.DisplayText(0, 0), QString("Asia/Tokyo"));
            try {
                RowSources::Stream(connection, "select * from no_such_table");
                QFAIL("a missing table streamed");
            } catch (const EDatabaseError& e) {
                QVERIFY2(e.Message().contains("no_such_table"), qPrintable(e.Message()));
            }
        });
        Connections::Disconnect(Loader);
    }

    // The first rows are in while the server still sends the rest, and the driver's
    // connection writes an edit at once, not after the load.
    void editWritesWhileTheLoadStreams()
    {
        TestSupport::ErrorBoxCapture box;
        BigLoad load;
        load.query.Open();
        QVERIFY(load.query.Loading());
        while (load.query.RecordCount() == 0)
            QApplication::processEvents();
        QVERIFY(load.query.Loading());
        QVERIFY(load.query.RecordCount() < BigRows);
        QCOMPARE(CopyBackends(load.db), 1);

        load.query.Fields(1)->SetAsString("changed");
        load.query.Post();
        QVERIFY(load.query.Loading());
        QCOMPARE(load.db.Read("select t_name from streamed_big where t_id = 1"), Rows({{"changed"}}));

        QVERIFY(load.Loaded());
        QVERIFY(!load.query.LoadCut());
        QCOMPARE(load.query.RecordCount(), BigRows);
        load.query.SetRecNo(1);
        QCOMPARE(load.query.Fields(1)->AsString(), QString("changed"));
        load.query.SetRecNo(BigRows);
        QCOMPARE(load.query.Fields(1)->AsString(), QString("row %1").arg(BigRows));
        QCOMPARE(box.Texts(), QStringList());
        // A finished load keeps no connection of its own.
        QVERIFY(WaitFor([&] { return CopyBackends(load.db) == 0; }));
    }

    // Stopping a load ends its backend on the server at once; a new load reads everything.
    void stopEndsTheBackendAndRestartLoadsAll()
    {
        BigLoad load;
        load.query.Open();
        QVERIFY(load.query.Loading());
        load.query.Close();
        QVERIFY(WaitFor([&] { return CopyBackends(load.db) == 0; }));

        load.query.Open();
        QVERIFY(load.Loaded());
        QCOMPARE(load.query.RecordCount(), BigRows);
        QVERIFY(!load.query.LoadCut());
    }

    // A statement that fails after many rows keeps those rows and says the load stopped.
    void failureMidStreamKeepsTheRows()
    {
        BigLoad load(QStringLiteral("select t_id, 1 / (t_id - %1) as q from streamed_big").arg(BigRows - 10));
        load.query.Open();
        QVERIFY(load.Loaded());
        QVERIFY(load.query.LoadCut());
        QVERIFY(load.query.RecordCount() < BigRows);
        QVERIFY(WaitFor([&] { return CopyBackends(load.db) == 0; }));
    }

    // Rows over several bound arrays, NULLs among them, texts at their declared size with
    // characters outside the first plane, and numbers and texts longer than their declared
    // size (psqlODBC says 28 digits for any numeric, 255 characters for any varchar) read
    // exactly; a statement with a long text column (read piece by piece) gives the same.
    void odbcBoundArraysReadExactly()
    {
        Database db(Backend::ODBC);
        db.Execute(R"(
drop table if exists bound_values;
create table bound_values(k bigint, v varchar(3), n numeric, f float8, d date, ts timestamp(6), w varchar,
  long text);
insert into bound_values select g, case when g % 7 = 0 then null when g % 2 = 0 then '𝄞𝄞𝄞' else 'ab' end,
  case when g % 5 = 0 then null else 12345678901234567890123456789012345678901234567890.123456 + g end,
  0.1 * g, date '2024-01-01' + g, timestamp '2024-01-01 00:00:00.000001' + g * interval '1 second',
  repeat('w', case when g % 100 = 0 then 1000 else 3 end), repeat('x', g)
  from generate_series(1, 1300) g;
)");
        const QString bound = "select k, v, n, f, d, ts, w from bound_values order by k";
        const QString piecewise = "select k, v, n, f, d, ts, w, long from bound_values order by k";
        Connections::RunReconnectingOnce(Loader, db.ConnectionString(), [&](QSqlDatabase& connection) {
            RecordBuffer arrays, pieces;
            const auto a = RowSources::Stream(connection, bound);
            arrays.Reset(int(a->Columns().size()));
            a->FetchAll(arrays);
            const auto p = RowSources::Execute(connection, piecewise);
            pieces.Reset(int(p->Columns().size()));
            p->FetchAll(pieces);
            QCOMPARE(arrays.RowCount(), 1300);
            QCOMPARE(pieces.RowCount(), 1300);
            for (int row = 0; row < 1300; ++row)
                for (int column = 0; column < arrays.ColumnCount(); ++column)
                    QCOMPARE(arrays.DisplayText(row, column), pieces.DisplayText(row, column));
            QCOMPARE(arrays.DisplayText(1, 1), QString("𝄞𝄞𝄞"));
            QCOMPARE(arrays.KindAt(6, 1), RecordBuffer::Kind::Null);
            QCOMPARE(arrays.DisplayText(0, 2), QString("12345678901234567890123456789012345678901234567891.123456"));
            QCOMPARE(arrays.ValueAt(99, 6).toString(), QString(1000, u'w'));
            QCOMPARE(pieces.ValueAt(1299, 7).toString().size(), 1300);
        });
        Connections::Disconnect(Loader);
    }

    // Another client changes the table between two slices of a SQLite load. In WAL mode the
    // load is one reading of the table as it was when the load began; with a rollback journal
    // it reads on in pages and says that its rows are no one state of the table. Either way
    // the writer never waits, whatever characters the table's name holds.
    void anotherClientBetweenSlices_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<QString>("table");
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<qint64>>("pagedIds"); // what pages read with a rollback journal
        const QList<qint64> all = Range(1, SliceRows);
        const struct {
            const char* name;
            QString table;
            Key key;
            QString change;
            QList<qint64> pagedIds;
        } cases[] = {
            {"no change", "t", Key::RowNumber, {}, all},
            {"rows read re-keyed ahead", "t", Key::RowNumber, "update t set id = id + 5000 where id <= 10",
                all + Range(5001, 5010)},
            {"rows unread re-keyed behind", "t", Key::RowNumber, "update t set id = -id where id > 990", Range(1, 990)},
            {"rows unread replaced", "t", Key::RowNumber, "replace into t values (500, 'new'), (501, 'new')", all},
            {"cyrillic name", "таблица", Key::RowNumber, "update таблица set v = 'x' where id = 700", all},
            {"# in both parts", "main.t#1", Key::RowNumber, "update main.\"t#1\" set v = 'x' where id = 700", all},
            {"no row numbers, no change", "t", Key::Integer, {}, all},
            {"no row numbers, rows read re-keyed ahead", "t", Key::Integer,
                "update t set id = id + 5000 where id <= 10", all + Range(5001, 5010)},
            {"no row numbers, rows unread re-keyed behind", "t", Key::Integer, "update t set id = -id where id > 990",
                Range(1, 990)},
            {"two-column key, no change", "ключи", Key::GroupAndInteger, {}, all},
            {"two-column key, rows read re-keyed ahead", "ключи", Key::GroupAndInteger,
                "update ключи set группа = 'z', id = id + 5000 where id <= 10", all + Range(5001, 5010)},
            {"two-column key, rows unread re-keyed behind", "ключи", Key::GroupAndInteger,
                "update ключи set группа = 'a', id = -id where id > 990", Range(1, 990)},
            {"two-column key, rows unread replaced", "main.ключи", Key::GroupAndInteger,
                "replace into ключи values (500, 'new', 'G05'), (501, 'new', 'g05')", all},
        };
        for (const auto& c : cases) {
            QTest::addRow("wal, %s", c.name) << Journal::Wal << c.table << c.key << c.change << c.pagedIds;
            QTest::addRow("rollback, %s", c.name) << Journal::Rollback << c.table << c.key << c.change << c.pagedIds;
        }
    }
    void anotherClientBetweenSlices()
    {
        QFETCH(Journal, journal);
        QFETCH(QString, table);
        QFETCH(Key, key);
        QFETCH(QString, change);
        QFETCH(QList<qint64>, pagedIds);
        Database db(Backend::SQLite);
        db.Execute(QStringLiteral("pragma journal_mode = %1;\n").arg(journal == Journal::Wal ? "wal" : "delete")
            + SliceTableSql(table, key));
        SliceLoad load(db.ConnectionString(), table);
        QVERIFY(load.query.Loading());
        QVERIFY(load.query.RecordCount() < SliceRows);
        if (!change.isEmpty()) {
            // A short wait for a lock: the write fails if the load holds one between slices.
            TestSupport::ExecuteSqlite(db.Path(), change);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(load.Loaded());
        QVERIFY(!load.query.LoadCut());
        const bool snapshot = journal == Journal::Wal;
        QCOMPARE(load.Ids(), snapshot ? Range(1, SliceRows) : pagedIds);
        const bool marked = !snapshot && !change.isEmpty();
        QCOMPARE(load.query.LoadSawChanges(), marked);
        QCOMPARE(load.status.text(),
            marked ? QStringLiteral("Прочитано строк: %1 %2").arg(pagedIds.size()).arg(ChangedNote)
                   : QStringLiteral("Строк: %1").arg(load.query.RecordCount()));
    }

    // A count on a connection of its own comes in while the load runs, and the status line
    // tells it beside the rows read; the user's own insert moves it. It is no claim after
    // the load: the status then tells the rows read, and where another client changed the
    // table between pages, the count goes at once, since the rows read no longer reach it.
    void countShownWhileLoadingNotClaimedAfter_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<Change>("change");
        const struct {
            const char* name;
            Backend backend;
            Journal journal;
        } backends[] = {
            {"sqlite wal", Backend::SQLite, Journal::Wal},
            {"sqlite rollback", Backend::SQLite, Journal::Rollback},
            {"qpsql", Backend::QPSQL, Journal::Rollback},
            {"odbc", Backend::ODBC, Journal::Rollback},
        };
        const struct {
            const char* name;
            Change change;
        } changes[] = {
            {"no change", Change::None},
            {"another client inserts ahead", Change::OtherInsertsAhead},
            {"another client deletes unread rows", Change::OtherDeletesUnread},
            {"own insert", Change::OwnInsert},
        };
        for (const auto& b : backends)
            for (const auto& c : changes)
                QTest::addRow("%s, %s", b.name, c.name) << b.backend << b.journal << c.change;
    }
    void countShownWhileLoadingNotClaimedAfter()
    {
        QFETCH(Backend, backend);
        QFETCH(Journal, journal);
        QFETCH(Change, change);
        Database db(backend);
        // The server sends rows as fast as the window takes them: more of them keep its load going.
        const int rows = backend == Backend::SQLite ? CountRows : 5 * CountRows;
        MakeIdTable(db, backend, journal, QStringLiteral("counted"), rows);
        TestSupport::ErrorBoxCapture box;
        SliceLoad load(db.ConnectionString(), QStringLiteral("counted"));
        SlicesUntilCounted(load.query);
        QVERIFY2(load.query.CountedRows(), qPrintable(load.status.text()));
        QCOMPARE(*load.query.CountedRows(), qint64(rows));
        QCOMPARE(load.status.text(),
            QStringLiteral("Загружено строк: %1 из %2…").arg(load.query.RecordCount()).arg(rows));

        const bool paged = backend == Backend::SQLite && journal == Journal::Rollback;
        int stored = rows;
        const auto otherClient = [&](const QString& sql) {
            if (backend == Backend::SQLite)
                TestSupport::ExecuteSqlite(db.Path(), sql);
            else
                db.Execute(sql + u'\n');
        };
        switch (change) {
        case Change::None: break;
        case Change::OtherInsertsAhead:
            otherClient(QStringLiteral("insert into counted select id + %1, v from counted where id <= 10").arg(rows));
            stored += 10;
            break;
        case Change::OtherDeletesUnread:
            otherClient(QStringLiteral("delete from counted where id > %1").arg(rows - 10));
            stored -= 10;
            break;
        case Change::OwnInsert:
            load.query.Insert();
            load.query.Fields(0)->SetAsString(QString::number(rows * 2));
            load.query.Post();
            ++stored;
            QCOMPARE(*load.query.CountedRows(), qint64(stored));
            break;
        }
        QVERIFY(load.query.Loading());
        QApplication::processEvents();
        const bool otherClientSeen = paged && (change == Change::OtherInsertsAhead || change == Change::OtherDeletesUnread);
        // A paged read meets the other client's commit at its next page, which the window holds
        // once the read's thread has come to it.
        if (otherClientSeen)
            WaitFor([&] { return !load.status.text().contains(QStringLiteral(" из ")); });
        if (otherClientSeen || !load.query.Loading())
            QVERIFY2(!load.status.text().contains(QStringLiteral(" из ")), qPrintable(load.status.text()));
        else
            QVERIFY2(load.status.text().contains(QStringLiteral(" из %1…").arg(stored)) || change != Change::OwnInsert,
                qPrintable(load.status.text()));

        QVERIFY(load.Loaded());
        QVERIFY(!load.query.LoadCut());
        QVERIFY(!load.query.CountedRows());
        const int read = load.query.RecordCount();
        // A snapshot load reads the table as it was when the load began; pages read on to its end.
        const bool readsNow = paged || change == Change::OwnInsert;
        QCOMPARE(read, readsNow ? stored : rows);
        QCOMPARE(load.status.text(),
            otherClientSeen ? QStringLiteral("Прочитано строк: %1 %2").arg(read).arg(ChangedNote)
                            : QStringLiteral("Строк: %1").arg(read));
        QCOMPARE(db.Read("select count(*) from counted").at(0).at(0).toInt(), stored);
        QCOMPARE(box.Texts(), QStringList());
    }

    // Closing or reloading while a long count runs cuts it short at once: the window does not
    // wait for it, its thread ends soon after, and no statement of it goes on on the server.
    void closeAndReloadDuringCountLeaveNothingRunning_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("sql");
        // Statements whose first rows come at once and whose count takes many seconds.
        QTest::newRow("sqlite") << Backend::SQLite
                                << QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n"
                                                  " where i < 200000000) select i from n");
        const QString slowRows = QStringLiteral("select id, v from counted where pg_sleep(0.0001) is not null");
        QTest::newRow("qpsql") << Backend::QPSQL << slowRows;
        QTest::newRow("odbc") << Backend::ODBC << slowRows;
    }
    void closeAndReloadDuringCountLeaveNothingRunning()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, sql);
        Database db(backend);
        MakeIdTable(db, backend, Journal::Wal, QStringLiteral("counted"), CountRows);
        const auto counting = [&] {
            // psqlODBC runs the count through a cursor: "declare … for select count(*) …".
            return backend != Backend::SQLite
                ? db.Read("select count(*) from pg_stat_activity where state = 'active'"
                          " and query like '%select count(*) from (%' and pid <> pg_backend_pid()")
                      .at(0).at(0).toInt()
                : 0;
        };
        const int threads = Threads();
        TADOQuery query(QStringLiteral("ADOQuery4"));
        query.SetConnectionString(db.ConnectionString());
        query.SetIncremental(true);
        query.SQLAdd(sql);
        for (const char* end : {"close", "reload"}) {
            query.Open();
            QVERIFY(query.Loading());
            // The count's thread, and through ODBC the load's.
            QCOMPARE(Threads(), threads + (backend == Backend::ODBC ? 2 : 1));
            if (backend != Backend::SQLite)
                QVERIFY(WaitFor([&] { return counting() == 1; }));
            else
                QThread::msleep(200);
            QElapsedTimer clock;
            clock.start();
            query.Close();
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 took %2 ms").arg(end).arg(clock.elapsed())));
            // A stopped ODBC load's thread ends once the driver returns from the cancelled call.
            QVERIFY(WaitFor([&] { return Threads() == threads && counting() == 0; }));
        }
    }

    // With a rollback journal a table is counted in pages: while another client keeps moving
    // rows from the table's start to its end (the row count stays the same), every count is
    // that row count or none, never a sum of two states that counts a moved row twice.
    void pagedCountIsOneStateOrNone()
    {
        constexpr int Rows = 300000; // three pages
        Database db(Backend::SQLite);
        db.Execute(QStringLiteral("pragma journal_mode = delete;\n") + SliceTableSql("moving", Key::RowNumber, Rows));
        std::atomic<bool> stop {false};
        std::atomic<int> moves {0};
        std::thread mover([&] {
            sqlite3* writer = nullptr;
            sqlite3_open_v2(db.Path().toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(writer, 1000);
            sqlite3_exec(writer, "pragma synchronous = off", nullptr, nullptr, nullptr);
            while (!stop)
                if (sqlite3_exec(writer, "update moving set id = (select max(id) from moving) + 1"
                                         " where id = (select min(id) from moving)", nullptr, nullptr, nullptr)
                    == SQLITE_OK)
                    ++moves;
            sqlite3_close(writer);
        });
        QList<qint64> counts;
        Connections::RunReconnectingOnce(Loader, db.ConnectionString(), [&](QSqlDatabase& connection) {
            for (int run = 0; run < 20; ++run) {
                const std::unique_ptr<BackgroundCount> count = RowSources::Count(connection, "select * from moving");
                QVERIFY(count);
                QVERIFY(WaitFor([&] { return count->Finished(); }));
                counts << count->Rows().value_or(-1);
            }
        });
        stop = true;
        mover.join();
        Connections::Disconnect(Loader);
        QVERIFY(moves > 0);
        for (const qint64 count : counts)
            QVERIFY2(count == Rows || count == -1, qPrintable(QStringLiteral("counted %1").arg(count)));
    }

    // The row bar maps the whole table once the count is in, yet shows only rows read: moved
    // past them, it comes back to the last rows read. After the load it maps the rows read.
    void rowBarMapsTheCount()
    {
        Database db(Backend::SQLite);
        MakeIdTable(db, Backend::SQLite, Journal::Rollback, QStringLiteral("counted"), CountRows);
        TADOQuery query(QStringLiteral("ADOQuery4"));
        TDataSource source(QStringLiteral("DataSource4"));
        QWidget window;
        auto* grid = new TDBGrid(QStringLiteral("DBGrid4"), &window);
        query.SetConnectionString(db.ConnectionString());
        query.SetIncremental(true);
        query.SQLAdd(QStringLiteral("select * from counted"));
        source.SetDataSet(&query);
        grid->SetDataSource(&source);
        grid->resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        query.Open();
        SlicesUntilCounted(query);
        QVERIFY(query.CountedRows());
        QScrollBar* bar = grid->RowScrollBar();
        const int inView = grid->RowsInView();
        QCOMPARE(bar->maximum(), CountRows - inView);
        bar->setValue(bar->maximum());
        QVERIFY(query.Loading());
        QCOMPARE(bar->value(), query.RecordCount() - inView);
        QCOMPARE(grid->TopRow(), query.RecordCount() - inView);
        QVERIFY(WaitFor([&] { return !query.Loading(); }));
        QCOMPARE(bar->maximum(), CountRows - inView);
        bar->setValue(bar->maximum());
        QCOMPARE(grid->TopRow(), CountRows - inView);
    }

    // Pages reach the smallest and the largest row number a table can hold and, in a table
    // without row numbers, keys of every kind in SQLite's order (numbers of both types at
    // and beyond the 64-bit ends, texts in the key's collation, blobs), whatever the page
    // size, each row once.
    void pagesReachBothEnds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("pageRows");
        const QString rowNumbers = QStringLiteral(
            "create table edges(id integer primary key, v text);\n"
            "insert into edges(id) values (-9223372036854775808), (-9223372036854775807), (-1), (0), (1),"
            " (9223372036854775806), (9223372036854775807);\n");
        const QString keys = QStringLiteral(
            "create table edges(id primary key collate nocase, v text) without rowid;\n"
            "insert into edges(id) values (-9e999), (-1e19), (-9223372036854775808), (-1), (0), (0.5), (1),"
            " (9223372036854775807), (1e19), (9e999), ('a'), ('B'), ('c'), ('ё'), (x''), (x'00'), (x'ff');\n");
        for (int rows : {1, 2, 3, 7, 1000}) {
            QTest::addRow("row numbers, %d rows a page", rows) << rowNumbers << rows;
            QTest::addRow("keys of every kind, %d rows a page", rows) << keys << rows;
        }
    }
    void pagesReachBothEnds()
    {
        QFETCH(QString, table);
        QFETCH(int, pageRows);
        Database db(Backend::SQLite);
        db.Execute(table);
        const auto ids = [](RowSource& source, int pageRows) {
            RecordBuffer buffer;
            buffer.Reset(int(source.Columns().size()));
            // A page that wrapped round past the largest key would read for ever.
            for (int pages = 0; pages < 100 && source.Fetch(buffer, pageRows);)
                ++pages;
            QStringList read;
            for (int row = 0; row < buffer.RowCount(); ++row)
                read << QStringLiteral("%1:%2").arg(int(buffer.KindAt(row, 0))).arg(buffer.DisplayText(row, 0));
            return read;
        };
        Connections::RunReconnectingOnce(Loader, db.ConnectionString(), [&](QSqlDatabase& connection) {
            const QStringList whole = ids(*RowSources::Execute(connection, "select * from edges order by id"), 1000);
            QCOMPARE(ids(*RowSources::Stream(connection, "select * from edges"), pageRows), whole);
            QCOMPARE(whole.size(), db.Read("select count(*) from edges").at(0).at(0).toInt());
        });
        Connections::Disconnect(Loader);
    }

    // A result past the query's memory goes on in the spill file: every row read back at the
    // start, the middle and the end, and a spilled row edited and another deleted, written
    // back; a spill file that cannot grow ends the load as a cut one, its rows kept.
    void loadPastMemorySpills_data()
    {
        QTest::addColumn<qint64>("fileLimit");
        QTest::newRow("room on the disk") << qint64(RLIM_INFINITY);
        QTest::newRow("the spill file cannot grow past 4 MB") << (qint64(4) << 20);
    }
    void loadPastMemorySpills()
    {
        QFETCH(qint64, fileLimit);
        constexpr int TableRows = 150000;
        TestSupport::ErrorBoxCapture box;
        Database db(Backend::SQLite);
        db.Execute(QStringLiteral("create table spilled(id integer primary key, v text);\n"
                                  "insert into spilled with recursive n(i) as (select 1 union all select i + 1 from n"
                                  " where i < %1) select i, printf('%2', i) from n;\n")
                       .arg(TableRows)
                       .arg(QStringLiteral("%0100d")));
        const auto text = [](int id) { return QStringLiteral("%1").arg(id, 100, 10, QChar(u'0')); };
        TADOQuery query(QStringLiteral("ADOQuery4"), {size_t(1) << 20, RowIndex::PageRows, 0, 0, {}});
        QLabel status;
        query.SetConnectionString(db.ConnectionString());
        query.SetIncremental(true);
        query.SQLAdd(QStringLiteral("select * from spilled"));
        BindLoadStatus(query, status);

        rlimit limit;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit kept = limit;
        // The buffer itself must keep the limit from ending the process.
        const auto previous = std::signal(SIGXFSZ, SIG_DFL);
        limit.rlim_cur = rlim_t(fileLimit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        query.Open();
        const bool loaded = WaitFor([&] { return !query.Loading(); });
        setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, previous);
        QVERIFY(loaded);

        const int count = query.RecordCount();
        if (fileLimit != qint64(RLIM_INFINITY)) {
            QVERIFY(query.LoadCut());
            QVERIFY(count > 1000 && count < TableRows);
            QVERIFY2(status.text().startsWith(QStringLiteral("Загрузка остановлена")), qPrintable(status.text()));
        } else {
            QVERIFY(!query.LoadCut());
            QCOMPARE(count, TableRows);
        }
        for (const int row : {0, 1, count / 2, count - 2, count - 1}) {
            QCOMPARE(query.Buffer().IntegerAt(row, 0), std::int64_t(row + 1));
            QCOMPARE(query.DisplayText(row, 1), text(row + 1));
        }
        for (int row = 0; row < count; row += 97)
            QCOMPARE(query.DisplayText(row, 1), text(row + 1));

        const int middle = count / 2;
        query.SetRecNo(middle + 1);
        query.Fields(1)->SetAsString(QStringLiteral("changed far down"));
        query.Post();
        query.SetRecNo(count - 1);
        query.Delete();
        QCOMPARE(query.RecordCount(), count - 1);
        QCOMPARE(db.Read(QStringLiteral("select v from spilled where id = %1").arg(middle + 1)),
            Rows({{"changed far down"}}));
        QCOMPARE(db.Read(QStringLiteral("select count(*) from spilled where id = %1").arg(count - 1)), Rows({{"0"}}));
        QCOMPARE(query.DisplayText(middle, 1), QStringLiteral("changed far down"));
        QCOMPARE(query.DisplayText(middle + 1, 1), text(middle + 2));
        QCOMPARE(query.DisplayText(count - 2, 1), text(count));
        QCOMPARE(box.Texts(), QStringList());
    }

    // The user inserts a row and re-keys another, through the grid's own query, while the
    // load still runs: each shows once, and the count is the table's.
    // Through ODBC the rows are taken as fast as the window can copy them once the driver has
    // them, so the table is big enough for the load to run on after its first rows.
    void ownChangesShowOnce_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<Key>("key");
        QTest::addColumn<int>("rows");
        QTest::newRow("sqlite wal") << Backend::SQLite << Journal::Wal << Key::RowNumber << SliceRows;
        QTest::newRow("sqlite rollback") << Backend::SQLite << Journal::Rollback << Key::RowNumber << SliceRows;
        QTest::newRow("sqlite rollback, no row numbers")
            << Backend::SQLite << Journal::Rollback << Key::Integer << SliceRows;
        QTest::newRow("sqlite rollback, two-column key")
            << Backend::SQLite << Journal::Rollback << Key::GroupAndInteger << SliceRows;
        QTest::newRow("sqlite rollback, no row address")
            << Backend::SQLite << Journal::Rollback << Key::Hidden << SliceRows;
        QTest::newRow("qpsql") << Backend::QPSQL << Journal::Rollback << Key::RowNumber << SliceRows;
        QTest::newRow("odbc") << Backend::ODBC << Journal::Rollback << Key::RowNumber << BigRows;
        QTest::newRow("odbc-sqlite") << Backend::OdbcSqlite << Journal::Rollback << Key::RowNumber << BigRows;
    }
    void ownChangesShowOnce()
    {
        QFETCH(Backend, backend);
        QFETCH(Journal, journal);
        QFETCH(Key, key);
        QFETCH(int, rows);
        Database db(backend);
        if (journal == Journal::Wal)
            db.Execute("pragma journal_mode = wal;\n");
        QString setup = SliceTableSql("own_changes", key, rows);
        if (backend == Backend::QPSQL || backend == Backend::ODBC)
            setup = QStringLiteral("drop table if exists own_changes;\n"
                                   "create table own_changes(id bigint primary key, v varchar(20));\n"
                                   "insert into own_changes select g, 'v' || g from generate_series(1, %1) g;\n")
                        .arg(rows);
        db.Execute(setup);
        TestSupport::ErrorBoxCapture box;
        SliceLoad load(db.ConnectionString(), "own_changes");
        FirstRowsIn(load.query);
        QVERIFY2(load.query.Loading(), qPrintable(QStringLiteral("%1 rows, cut %2, status %3")
                                                      .arg(load.query.RecordCount())
                                                      .arg(load.query.LoadCut())
                                                      .arg(load.status.text())));
        const int before = load.query.RecordCount();
        QVERIFY(before > 0 && before < rows);

        // Beyond the rows read so far, where a read that sees its own writes would meet them.
        load.query.Insert();
        load.query.Fields(0)->SetAsString(QString::number(rows * 5));
        load.query.Fields(1)->SetAsString("mine");
        // Groups past the last; the second in a case that only the key's collation files in order.
        const bool grouped = key == Key::GroupAndInteger;
        if (grouped)
            load.query.Fields(2)->SetAsString("g50");
        load.query.Post();
        load.query.SetRecNo(2);
        QCOMPARE(load.query.Fields(0)->AsString(), QString("1"));
        load.query.Fields(0)->SetAsString(QString::number(rows * 6));
        if (grouped)
            load.query.Fields(2)->SetAsString("G60");
        load.query.Post();
        // Where the load's read would meet the user's rows among those still to come, it may
        // read them first.
        if (key != Key::Hidden)
            QVERIFY(load.query.Loading());

        QVERIFY(load.Loaded());
        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(!load.query.LoadCut());
        QList<qint64> shown = load.Ids();
        std::sort(shown.begin(), shown.end());
        QList<qint64> stored;
        for (const QStringList& row : db.Read("select id from own_changes order by id"))
            stored << row.at(0).toLongLong();
        QCOMPARE(shown, stored);
        QCOMPARE(stored.size(), rows + 1);
        QCOMPARE(load.status.text(), QStringLiteral("Строк: %1").arg(rows + 1));
    }
};

QTEST_MAIN(TestStreamedLoad)
#include "tst_streamedload.moc"
