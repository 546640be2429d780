#include "BrowseTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

using namespace TestSupport;

namespace {

constexpr int BigRows = 300000;

enum class Backend { SQLite, PostgreSQL };

// The dictionary and a content table far bigger than one slice of loading.
MainWindowFixture BigTableWindow(Backend backend, QTemporaryDir& dir)
{
    const QString big = QStringLiteral(
        "insert into fmt_names values (50, 'big_table', 'Большая таблица');\n"
        "drop table if exists big_table;\n"
        "create table big_table(t_id integer primary key, t_name varchar(20));\n");
    if (backend == Backend::SQLite) {
        const QString path = CreateSqliteDatabase(dir, DictionaryFixtureSql() + big + QStringLiteral(
            "insert into big_table with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "select i, 'row ' || i from n;\n").arg(BigRows));
        return MainWindowFixture(path);
    }
    ExecutePostgres(DictionaryFixtureSql() + big + QStringLiteral(
        "insert into big_table select g, 'row ' || g from generate_series(1, %1) g;\n").arg(BigRows));
    return MainWindowFixture(PostgresUrl(), PostgresUser(), PostgresPassword());
}

int ContentRows(const TMainForm& form)
{
    return form.DBGrid4->model()->rowCount();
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
        QVERIFY2(f.ContentStatus->text().startsWith("Загружено строк: "), qPrintable(f.ContentStatus->text()));

        WaitForLoad(f);
        QCOMPARE(ContentRows(f), BigRows);
        QCOMPARE(f.DBGrid4->model()->index(BigRows - 1, 1).data().toString(), QString("row %1").arg(BigRows));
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
        f.DBGrid4->setFocus();
        QTest::keyClick(f.DBGrid4, Qt::Key_Escape);
        QVERIFY(!f.ADOQuery4->Loading());
        const int kept = ContentRows(f);
        QVERIFY(kept > 0 && kept < BigRows);
        QCOMPARE(f.ContentStatus->text(), QString("Загрузка остановлена, строк: %1").arg(kept));
        QApplication::processEvents();
        QCOMPARE(ContentRows(f), kept);
        QCOMPARE(box.Texts(), QStringList());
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
        QCOMPARE(f.DBGrid4->model()->index(0, 1).data().toString(), QString("changed"));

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
