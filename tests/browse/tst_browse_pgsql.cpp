/*
 * Walks through browsing on a PostgreSQL server in one window: Enter on a table fills the field
 * and key grids, F5 on another fills the content grid as well, and F5 on a table that the server
 * lacks leaves the content query closed. The steps build on each other, since the last check
 * relies on the caption left by the step before.
 */
#include "BrowseTestSupport.h"
#include "support/TestSupport.h"

#include <algorithm>

using namespace BrowseTest;
using namespace TestSupport;

namespace {

// Neither statement asks for an order, so rows are compared as a set.
Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

class TestBrowsePostgres : public QObject {
    Q_OBJECT
private slots:
    void structureAndContentOnTheServer()
    {
        ErrorBoxCapture box;
        MainWindowFixture window = PostgresDictionaryWindow();
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "acc_account");
        PressKey(f, Qt::Key_Return);

        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(Titles(f.DBGrid2), QStringList({"Наименование", "Описание", "Тип", "Размер", "Смещение"}));
        // The offsets are running sums of the sizes: 25, 25 + 8 = 33, 33 + 4 = 37, 37 + 2 = 39.
        // Type 99 has no name in the statement's decode list, so the number itself is shown.
        QCOMPARE(Sorted(Cells(f.DBGrid2)), Sorted({
            {"t_account", "Номер счета", "varchar", "25", "0"},
            {"t_rest", "Остаток", "money", "8", "25"},
            {"t_open", "Дата открытия", "date", "4", "33"},
            {"t_kind", "Вид счета", "99", "2", "37"},
            {"t_note", "Примечание", "", "10", "39"},
        }));
        QCOMPARE(Titles(f.DBGrid3), QStringList({"Ключ", "Поле"}));
        // The last key has an empty field name, as when the lookup of its field finds nothing; the
        // key row must still be listed.
        QCOMPARE(Sorted(Cells(f.DBGrid3)), Sorted({{"0", "t_account"}, {"1", "t_open"}, {"1", ""}}));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: acc_account"));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: acc_account"));
        QCOMPARE(DisplayWidths(f.DBGrid2).mid(0, 3), QList<int>({20, 40, 15}));
        QCOMPARE(DisplayWidths(f.DBGrid3), QList<int>({10, 50}));

        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: cl_client"));
        QCOMPARE(Titles(f.DBGrid4), QStringList({"t_id", "t_name"}));
        QCOMPARE(Sorted(Cells(f.DBGrid4)), Sorted({{"1", "ООО Ромашка"}, {"2", "ИП Иванов"}}));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(Sorted(Cells(f.DBGrid3)), Rows({{"0", "t_id"}}));

        // A table that the dictionary names but the server lacks: silent, grid empty.
        SelectTable(f, "deal");
        PressKey(f, Qt::Key_F5);
        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(!f.ADOQuery4->Active());
        // The caption still names the last table whose content was shown.
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: cl_client"));
    }
};

QTEST_MAIN(TestBrowsePostgres)
#include "tst_browse_pgsql.moc"
