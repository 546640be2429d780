#include "BrowseTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace TestSupport;

namespace {

constexpr int BigRows = 300000;

enum class Backend { SQLite, SqliteWal, PostgreSQL };

// The dictionary and a content table far bigger than one slice of loading.
MainWindowFixture BigTableWindow(Backend backend, QTemporaryDir& dir)
{
    const QString big = QStringLiteral(
        "insert into fmt_names values (50, 'big_table', 'Большая таблица');\n"
        "drop table if exists big_table;\n"
        "create table big_table(t_id integer primary key, t_name varchar(20));\n");
    if (backend != Backend::PostgreSQL) {
        const QString journal =
            backend == Backend::SqliteWal ? QStringLiteral("pragma journal_mode = wal;\n") : QString();
        const QString path = CreateSqliteDatabase(dir,
            journal + DictionaryFixtureSql() + big
                + QStringLiteral("insert into big_table with recursive n(i) as (select 1 union all select i + 1 from n "
                                 "where i < %1) "
                                 "select i, 'row ' || i from n;\n")
                      .arg(BigRows));
        return MainWindowFixture(path);
    }
    ExecutePostgres(DictionaryFixtureSql() + big + QStringLiteral(
        "insert into big_table select g, 'row ' || g from generate_series(1, %1) g;\n").arg(BigRows));
    return MainWindowFixture(PostgresUrl(), PostgresUser(), PostgresPassword());
}

int ContentRows(const TMainForm& form)
{
    return form.DBGrid4->DataSource()->rowCount();
}

// Another client's write, waiting at most waitMs for a lock; the database's error, if any.
QString WriteFromAnotherSession(Backend backend, const QTemporaryDir& dir, int waitMs)
{
    const char* update = "update big_table set t_name = 'from elsewhere' where t_id = 2";
    if (backend == Backend::PostgreSQL) {
        QSqlDatabase db = AddPostgresConnection(QStringLiteral("elsewhere"));
        QSqlQuery query(db);
        const bool ok = query.exec(QStringLiteral("set lock_timeout = %1").arg(waitMs)) && query.exec(update);
        const QString error = ok ? QString() : query.lastError().text();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
        return error;
    }
    sqlite3* db = nullptr;
    sqlite3_open(qPrintable(dir.filePath(QStringLiteral("fixture.db"))), &db);
    sqlite3_busy_timeout(db, waitMs);
    const QString error = sqlite3_exec(db, update, nullptr, nullptr, nullptr) == SQLITE_OK
        ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return error;
}

void WaitForLoad(TMainForm& form)
{
    QElapsedTimer clock;
    clock.start();
    while (form.ADOQuery4->Loading() && clock.elapsed() < 60000)
        QApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(Backend)

// F5 shows the first rows at once and brings the rest in from the event loop; the user can
// stop it, start another, and edit what is in meanwhile.
class TestContentLoading : public QObject {
    Q_OBJECT

private slots:
    void firstRowsAtOnceThenTheRest_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::SQLite;
        QTest::newRow("sqlite wal") << Backend::SqliteWal;
        QTest::newRow("postgresql") << Backend::PostgreSQL;
    }
    void firstRowsAtOnceThenTheRest()
    {
        QFETCH(Backend, backend);
        QTemporaryDir dir;
        ErrorBoxCapture box;
        MainWindowFixture window = BigTableWindow(backend, dir);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "big_table");
        PressKey(f, Qt::Key_F5);
        QCOMPARE(box.Texts(), QStringList());
        // The structure steps ran with the first rows.
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: big_table"));
        QVERIFY(f.ADOQuery4->Loading());
        QVERIFY(ContentRows(f) > 0 && ContentRows(f) < BigRows);
        QCOMPARE(f.ContentStatus->text(), QString("Загружено строк: %1…").arg(ContentRows(f)));
        // The count follows the rows as the views hear of them, with the table's count beside
        // it once that is in.
        const int first = ContentRows(f);
        while (f.ADOQuery4->Loading() && ContentRows(f) == first)
            QApplication::processEvents();
        const QString counted = f.ADOQuery4->CountedRows() ? QString(" из %1").arg(BigRows) : QString();
        QCOMPARE(f.ContentStatus->text(),
            f.ADOQuery4->Loading() ? QString("Загружено строк: %1%2…").arg(ContentRows(f)).arg(counted)
                                   : QString("Строк: %1").arg(ContentRows(f)));

        WaitForLoad(f);
        QCOMPARE(ContentRows(f), BigRows);
        QCOMPARE(f.DBGrid4->DataSource()->index(BigRows - 1, 1).data().toString(), QString("row %1").arg(BigRows));
        QCOMPARE(f.ContentStatus->text(), QString("Строк: %1").arg(BigRows));
    }

    void escStopsAndF5Restarts_data() { firstRowsAtOnceThenTheRest_data(); }
    void escStopsAndF5Restarts()
    {
        QFETCH(Backend, backend);
        QTemporaryDir dir;
        ErrorBoxCapture box;
        MainWindowFixture window = BigTableWindow(backend, dir);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "big_table");
        PressKey(f, Qt::Key_F5);
        // A new F5 during a load stops it and starts afresh.
        PressKey(f, Qt::Key_F5);
        QVERIFY(f.ADOQuery4->Loading());
        // Esc comes while a slice is in that the views have yet to hear of.
        while (f.ADOQuery4->Loading() && f.ADOQuery4->Buffer().RowCount() == ContentRows(f))
            QApplication::processEvents();
        const int kept = f.ADOQuery4->Buffer().RowCount();
        QVERIFY(kept > ContentRows(f) && kept < BigRows);
        f.DBGrid4->setFocus();
        QTest::keyClick(f.DBGrid4, Qt::Key_Escape);
        QVERIFY(!f.ADOQuery4->Loading());
        QCOMPARE(ContentRows(f), kept);
        QCOMPARE(f.DBGrid4->DataSource()->index(kept - 1, 1).data().toString(), QString("row %1").arg(kept));
        QCOMPARE(f.ContentStatus->text(), QString("Загрузка остановлена, строк: %1").arg(kept));
        QApplication::processEvents();
        QCOMPARE(ContentRows(f), kept);
        QCOMPARE(box.Texts(), QStringList());

        // Enter on another table stops a load too, keeping its rows.
        PressKey(f, Qt::Key_F5);
        QVERIFY(f.ADOQuery4->Loading());
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_Return);
        QVERIFY(!f.ADOQuery4->Loading());
        QCOMPARE(f.ContentStatus->text(), QString("Загрузка остановлена, строк: %1").arg(ContentRows(f)));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(box.Texts(), QStringList());
    }

    // A load keeps no other client waiting: on SQLite the read holds no lock between slices,
    // or reads in WAL mode, which writers never wait for. Pages that another client's write
    // fell between are no one state of the table, and the status line says so.
    void anotherSessionWritesDuringLoad_data() { firstRowsAtOnceThenTheRest_data(); }
    void anotherSessionWritesDuringLoad()
    {
        QFETCH(Backend, backend);
        QTemporaryDir dir;
        ErrorBoxCapture box;
        MainWindowFixture window = BigTableWindow(backend, dir);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "big_table");
        PressKey(f, Qt::Key_F5);
        QVERIFY(f.ADOQuery4->Loading());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(WriteFromAnotherSession(backend, dir, 2000), QString());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        WaitForLoad(f);
        QCOMPARE(ContentRows(f), BigRows);
        QCOMPARE(f.ContentStatus->text(),
            backend == Backend::SQLite
                ? QString("Прочитано строк: %1 (другой клиент менял базу во время загрузки: строки могут "
                          "повторяться или отсутствовать)")
                      .arg(BigRows)
                : QString("Строк: %1").arg(BigRows));
        QCOMPARE(box.Texts(), QStringList());
    }

    // Reading a table in pages by its row number gives every row once, in the table's order,
    // whatever the table's columns are called; a view or a table without row numbers is read
    // whole.
    void everyRowOnceInOrder_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::newRow("rowid table") << "create table t(id integer primary key, v text)";
        QTest::newRow("columns named like the row number")
            << "create table t(id integer primary key, rowid text, oid text, v text)";
        QTest::newRow("every row-number name taken")
            << "create table t(id integer primary key, rowid text, _rowid_ text, oid text, v text)";
        QTest::newRow("without rowid") << "create table t(id integer primary key, v text) without rowid";
        QTest::newRow("view") << "create table base(id integer primary key, v text);"
                                 " create view t as select * from base";
    }
    void everyRowOnceInOrder()
    {
        QFETCH(QString, definition);
        constexpr int rows = 3000;
        QTemporaryDir dir;
        const QString table = definition.contains("view") ? QStringLiteral("base") : QStringLiteral("t");
        // Row numbers that run against the key, so that a read by the wrong order shows.
        const QString path = CreateSqliteDatabase(dir, DictionaryFixtureSql() + QStringLiteral(
            "insert into fmt_names values (60, 't', 'paged');\n%1;\n"
            "insert into %2(id, v) with recursive n(i) as (select 1 union all select i + 1 from n where i < %3)"
            " select %3 + 1 - i, 'v' || i from n;\n").arg(definition, table).arg(rows));
        ErrorBoxCapture box;
        MainWindowFixture window(path);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "t");
        PressKey(f, Qt::Key_F5);
        WaitForLoad(f);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(ContentRows(f), rows);
        sqlite3* db = nullptr;
        sqlite3_open(qPrintable(path), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select id from t", -1, &stmt, nullptr);
        int row = 0;
        bool same = true;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            same = same && f.DBGrid4->DataSource()->index(row++, 0).data().toInt() == sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QVERIFY(same);
        QCOMPARE(row, rows);
    }

    // A row already in can be changed while the rest arrive; the change reaches the table.
    void editDuringLoad_data() { firstRowsAtOnceThenTheRest_data(); }
    void editDuringLoad()
    {
        QFETCH(Backend, backend);
        QTemporaryDir dir;
        ErrorBoxCapture box;
        MainWindowFixture window = BigTableWindow(backend, dir);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "big_table");
        PressKey(f, Qt::Key_F5);
        QVERIFY(f.ADOQuery4->Loading());
        f.ADOQuery4->Fields(1)->SetAsString("changed");
        f.ADOQuery4->Post();
        QCOMPARE(box.Texts(), QStringList());
        WaitForLoad(f);
        QCOMPARE(ContentRows(f), BigRows);
        QCOMPARE(f.DBGrid4->DataSource()->index(0, 1).data().toString(), QString("changed"));

        // Read back through a connection of the test's own.
        TADOQuery check("Check");
        check.SetConnectionString(f.ADOQuery4->ConnectionString());
        check.SQLAdd("select t_name from big_table where t_id = 1");
        check.Open();
        QCOMPARE(check.Fields(0)->AsString(), QString("changed"));
    }
};

QTEST_MAIN(TestContentLoading)
#include "tst_contentloading.moc"
