#include "BrowseTestSupport.h"
#include "browse/Statements.h"
#include "connection/TFSelCon.h"
#include "platform/sql/Connections.h"
#include "support/TestSupport.h"

#include "platform/widgets/ResultSelection.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

using namespace BrowseTest;
using namespace TestSupport;

namespace {

const Rows AccountFields = {
    {"t_account", "Номер счета", "varchar", "25", "0"},
    {"t_rest", "Остаток", "money", "8", "25"},
    {"t_open", "Дата открытия", "date", "4", "33"},
    {"t_kind", "Вид счета", "99", "2", "37"},     // a code with no name shows as its number
    {"t_note", "Примечание", "", "10", "39"},     // no code shows empty
};
const Rows AccountKeys = {{"0", "t_account"}, {"1", "t_open"}, {"1", ""}}; // field 999 has no row
const Rows ClientFields = {
    {"t_id", "Номер клиента", "number(10)", "4", "0"},
    {"t_name", "Наименование клиента", "varchar", "40", "4"},
};
const Rows ClientKeys = {{"0", "t_id"}};

void CompareWidths(const TDBGrid* grid, const QList<int>& expected)
{
    QCOMPARE(DisplayWidths(grid).mid(0, expected.size()), expected);
    for (int column = 0; column < grid->DataSource()->columnCount(); ++column)
        QCOMPARE(grid->horizontalHeader()->sectionSize(column), grid->ColumnWidthFor(*grid->ColumnField(column)));
}

// What the two structure panes show for a table, set by a structure command that succeeded.
void CompareStructure(const TMainForm& f, const QString& table, const Rows& fields, const Rows& keys)
{
    QCOMPARE(f.LPole->text(), "Поля таблицы: " + table);
    QCOMPARE(Cells(f.DBGrid2), fields);
    QCOMPARE(f.LKey->text(), "Ключи таблицы: " + table);
    QCOMPARE(Cells(f.DBGrid3), keys);
}

// The rows a grid's view paints, read through the view's own model.
Rows Shown(const TDBGrid* grid)
{
    const QAbstractItemModel* view = grid->model();
    Rows rows;
    for (int row = 0; row < view->rowCount(); ++row) {
        rows << QStringList();
        for (int column = 0; column < view->columnCount(); ++column)
            rows.last() << view->index(row, column).data().toString();
    }
    return rows;
}

// The fields whose description the database holds as "typed".
int CountTyped(const QString& database)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "typed");
        db.setDatabaseName(database);
        db.open();
        QSqlQuery query("select count(*) from fmt_fields where t_comment = 'typed'", db);
        if (query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("typed");
    return count;
}

// The fields with "typed" as the description of the given row.
Rows Typed(Rows fields, int row)
{
    fields[row][1] = "typed";
    return fields;
}

void CompareFieldsEmpty(const TMainForm& f)
{
    QVERIFY(!f.ADOQuery2->Active());
    QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 0);
    QCOMPARE(f.DBGrid2->DataSource()->columnCount(), 0);
}

} // namespace

class TestStructureView : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // A fixture database of the test's own, which the test may change under the window.
    QString OwnDatabase(const QString& extraSql = {})
    {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (QTest::currentDataTag())
            name += '-' + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        return TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql() + extraSql, name + ".db");
    }

    // Shows the structure of cl_client, breaks the dictionary with sql behind the window's
    // back, then asks for the structure of acc_account.
    std::unique_ptr<MainWindowFixture> AskAfterBreaking(const QString& sql, Trigger trigger)
    {
        const QString database = OwnDatabase();
        auto window = std::make_unique<MainWindowFixture>(database);
        TMainForm& f = window->Form();
        window->Open();
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_Return);
        ExecuteSqlite(database, sql);
        SelectTable(f, "acc_account");
        AskForStructure(f, trigger);
        return window;
    }

    static void AddTriggers()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<bool>("reports");
        QTest::newRow("Enter") << Trigger::Enter << true;
        QTest::newRow("double-click") << Trigger::DoubleClick << false;
    }

private slots:
    void showsFieldsAndKeysOfTheCurrentRow_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::newRow("Enter") << Trigger::Enter;
        QTest::newRow("Shift+Enter") << Trigger::ShiftEnter;
        QTest::newRow("Ctrl+Enter") << Trigger::CtrlEnter;
        QTest::newRow("keypad Enter") << Trigger::KeypadEnter;
        QTest::newRow("double-click") << Trigger::DoubleClick;
    }

    void showsFieldsAndKeysOfTheCurrentRow()
    {
        QFETCH(Trigger, trigger);
        ErrorBoxCapture box;
        MainWindowFixture window(OwnDatabase());
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "acc_account");
        AskForStructure(f, trigger);

        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(Titles(f.DBGrid2), QStringList({"Наименование", "Описание", "Тип", "Размер", "Смещение"}));
        QCOMPARE(Titles(f.DBGrid3), QStringList({"Ключ", "Поле"}));
        CompareStructure(f, "acc_account", AccountFields, AccountKeys);
        CompareWidths(f.DBGrid2, {20, 40, 15});
        CompareWidths(f.DBGrid3, {10, 50});
        QCOMPARE(f.ADOQuery2->SQL(), QStringList(FieldsStatement(2)));
        QCOMPARE(f.ADOQuery3->SQL(), QStringList(KeysStatement(2)));
        QVERIFY(!f.ADOQuery4->Active());
    }

    void followsTheCurrentRowAndReadsAnewEachTime()
    {
        ErrorBoxCapture box;
        const QString database = OwnDatabase();
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        PressKey(f, Qt::Key_Return);
        CompareStructure(f, "acc_account", AccountFields, AccountKeys);

        PressKey(f, Qt::Key_Down);
        PressKey(f, Qt::Key_Return);
        CompareStructure(f, "cl_client", ClientFields, ClientKeys);

        // The same row again runs both statements again.
        ExecuteSqlite(database, "insert into fmt_fields values (12, 1, 't_inn', 'ИНН', 12, 1, 44);"
                                "insert into fmt_keys values (1, 1, 12);");
        PressKey(f, Qt::Key_Return);
        CompareStructure(f, "cl_client", ClientFields + Rows{{"t_inn", "ИНН", "chr(1)", "1", "44"}},
                         ClientKeys + Rows{{"1", "t_inn"}});
        CompareWidths(f.DBGrid2, {20, 40, 15});
        QCOMPARE(box.Texts(), QStringList());
    }

    // Enter on another table: the grids take its rows in place of the last table's, under the
    // same columns without laying the fields grid out anew, and show exactly its rows. None of
    // the last table's rows, current cell, selection, column order or widths stays; a cell
    // the user was typing into is saved to the last table's row, not carried to the new one.
    void anotherTableTakesThePlaceOfTheLast_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("fewer rows") << "acc_account" << "cl_client";
        QTest::newRow("more rows") << "cl_client" << "acc_account";
        QTest::newRow("no rows") << "acc_account" << "deal";
        QTest::newRow("rows after none") << "deal" << "acc_account";
        QTest::newRow("the same table") << "acc_account" << "acc_account";
    }

    void anotherTableTakesThePlaceOfTheLast()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QHash<QString, std::pair<Rows, Rows>> structure {{"acc_account", {AccountFields, AccountKeys}},
            {"cl_client", {ClientFields, ClientKeys}}, {"deal", {{}, {}}}};
        ErrorBoxCapture box;
        const QString database = OwnDatabase();
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, from);
        PressKey(f, Qt::Key_Return);

        // What the user did in the panes: a cell further down and right made current, a block
        // selected, a cell typed into, a title dragged elsewhere and a column widened.
        const int last = f.DBGrid2->DataSource()->rowCount() - 1;
        if (last >= 0) {
            f.DBGrid2->setFocus();
            f.DBGrid2->SetCurrentCell(last, 1);
            QTest::keyClick(f.DBGrid2, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, "typed");
            f.DBGrid2->Selection()->SelectBlocks(
                {CellBlock::Spanning(0, 1, last, 2)}, QItemSelectionModel::SelectCurrent);
        }
        f.DBGrid3->horizontalHeader()->moveSection(1, 0);
        f.DBGrid3->horizontalHeader()->resizeSection(1, 300);
        QCOMPARE(Titles(f.DBGrid3), QStringList({"Поле", "Ключ"}));
        QSignalSpy fieldsLaidOut(f.DBGrid2->model(), &QAbstractItemModel::modelReset);

        SelectTable(f, to);
        PressKey(f, Qt::Key_Return);

        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(fieldsLaidOut.size(), 0);
        const auto [fields, keys] = structure.value(to);
        if (last >= 0)
            QCOMPARE(CountTyped(database), 1);
        CompareStructure(f, to, from == to && last >= 0 ? Typed(fields, last) : fields, keys);
        for (const auto& [grid, rows] : {std::pair(f.DBGrid2, fields), std::pair(f.DBGrid3, keys)}) {
            // What the view itself paints, through its own model.
            QCOMPARE(Shown(grid), from == to && grid == f.DBGrid2 && last >= 0 ? Typed(rows, last) : rows);
            QCOMPARE(grid->DataSet()->State(), TDataSetState::dsBrowse);
            QVERIFY(!grid->indexWidget(grid->currentIndex()));
            const std::vector<CellBlock> firstCell {{0, 0, 0, 0}};
            QCOMPARE(grid->CurrentCell(), rows.isEmpty() ? QModelIndex() : grid->DataSource()->index(0, 0));
            QCOMPARE(grid->Selection()->Blocks(), rows.isEmpty() ? std::vector<CellBlock>() : firstCell);
            QCOMPARE(grid->TopRow(), 0);
        }
        QCOMPARE(Titles(f.DBGrid3), QStringList({"Ключ", "Поле"}));
        CompareWidths(f.DBGrid2, {20, 40, 15});
        CompareWidths(f.DBGrid3, {10, 50});
    }

    // The number is read from whatever column the user has put third.
    void numberColumnMovedAway_data()
    {
        QTest::addColumn<bool>("byHeaderDrag");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<bool>("reports");
        QTest::newRow("title dragged, Enter") << true << Trigger::Enter << true;
        QTest::newRow("title dragged, double-click") << true << Trigger::DoubleClick << false;
        QTest::newRow("field moved, Enter") << false << Trigger::Enter << true;
        QTest::newRow("field moved, double-click") << false << Trigger::DoubleClick << false;
    }

    void numberColumnMovedAway()
    {
        QFETCH(bool, byHeaderDrag);
        QFETCH(Trigger, trigger);
        QFETCH(bool, reports);
        ErrorBoxCapture box;
        MainWindowFixture window(OwnDatabase());
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_Return);
        SelectTable(f, "acc_account");

        if (byHeaderDrag)
            f.DBGrid1->horizontalHeader()->moveSection(2, 1);
        else
            f.ADOQuery1->MoveField(2, 1);
        QCOMPARE(f.DBGrid1->ColumnField(2)->FieldName(), QString("Описание"));
        AskForStructure(f, trigger);

        QCOMPARE(box.Texts(), reports ? QStringList("'Лицевые счета' is not a valid integer value.") : QStringList());
        CompareFieldsEmpty(f);
        QVERIFY(f.ADOQuery2->SQL().isEmpty());
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: cl_client"));
        QCOMPARE(Cells(f.DBGrid3), ClientKeys);

        // Put back third, the number reads again.
        f.ADOQuery1->MoveField(1, 2);
        AskForStructure(f, trigger);
        CompareStructure(f, "acc_account", AccountFields, AccountKeys);
    }

    void failingFieldsStatement_data() { AddTriggers(); }

    void failingFieldsStatement()
    {
        QFETCH(Trigger, trigger);
        QFETCH(bool, reports);
        ErrorBoxCapture box;
        const auto window = AskAfterBreaking("alter table fmt_fields rename column t_offset to t_place;", trigger);
        TMainForm& f = window->Form();

        QCOMPARE(box.Texts(), reports ? QStringList("no such column: t_offset.") : QStringList());
        CompareFieldsEmpty(f);
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: cl_client"));
        QCOMPARE(Cells(f.DBGrid3), ClientKeys);
    }

    void failingKeysStatement_data() { AddTriggers(); }

    void failingKeysStatement()
    {
        QFETCH(Trigger, trigger);
        QFETCH(bool, reports);
        ErrorBoxCapture box;
        const auto window = AskAfterBreaking("drop table fmt_keys;", trigger);
        TMainForm& f = window->Form();

        QCOMPARE(box.Texts(), reports ? QStringList("no such table: fmt_keys.") : QStringList());
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: acc_account"));
        QCOMPARE(Cells(f.DBGrid2), AccountFields);
        // The widths are set last, so the fields grid keeps the widths its statement gave.
        QCOMPARE(DisplayWidths(f.DBGrid2), DefaultWidths(f, FieldsStatement(2)));
        QVERIFY(DisplayWidths(f.DBGrid2).mid(0, 3) != QList<int>({20, 40, 15}));
        QVERIFY(!f.ADOQuery3->Active());
        QCOMPARE(f.DBGrid3->DataSource()->rowCount(), 0);
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: cl_client"));
    }

    // A file that another session holds under an exclusive lock ends the command at the
    // limit, all its reads together (Enter: the fields, the keys, the check's catalogue; F5:
    // the columns, the first rows), as the message says.
    void lockedFileEndsTheCommandAtTheLimit_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("reports");
        QTest::newRow("Enter") << Qt::Key_Return << true;
        // The content view never reports: F5 ends silently at its first failing step.
        QTest::newRow("F5") << Qt::Key_F5 << false;
    }
    void lockedFileEndsTheCommandAtTheLimit()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, reports);
        using namespace std::chrono_literals;
        const Connections::Limits before = Connections::CurrentLimits();
        Connections::Limits limits = before;
        limits.lockWait = 2s;
        Connections::SetLimits(limits);
        const QString database = OwnDatabase();
        {
            ErrorBoxCapture box;
            MainWindowFixture window(database);
            TMainForm& f = window.Form();
            window.Open();
            SelectTable(f, "acc_account");
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(database);
            QVERIFY(holder.open());
            QVERIFY(QSqlQuery(holder).exec("begin exclusive"));
            QElapsedTimer elapsed;
            elapsed.start();
            PressKey(f, key);
            // Less than a second wait of the whole limit, on a loaded machine.
            QVERIFY2(elapsed.elapsed() < 3500, qPrintable(QString::number(elapsed.elapsed())));
            QCOMPARE(box.Texts().size(), reports ? 1 : 0);
            if (reports)
                QVERIFY2(box.Texts()[0].startsWith("Gave up after waiting 2 s"), qPrintable(box.Texts()[0]));
            holder.close();
        }
        QSqlDatabase::removeDatabase("holder");
        Connections::SetLimits(before);
    }

    // A later Open that failed leaves Opened at 1 and the table list closed.
    void tableListNotOpen()
    {
        ErrorBoxCapture box;
        MainWindowFixture window(OwnDatabase());
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);
        FSelCon->tns->setEditText(dir_.filePath("missing.db"));
        window.Open();
        QCOMPARE(f.Opened, 1);
        QVERIFY(!f.ADOQuery1->Active());
        box.Clear();

        PressKey(f, Qt::Key_Return);
        QCOMPARE(box.Texts(), QStringList("The table list is not open."));
        CompareFieldsEmpty(f);
        QVERIFY(f.ADOQuery2->SQL().isEmpty());

        box.Clear();
        DoubleClickCurrentRow(f);
        PressKey(f, Qt::Key_F5);
        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(!f.ADOQuery4->Active());
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: cl_client"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
    }

    // With no row, the number reads as 0 and the name as empty.
    void emptyTableList()
    {
        ErrorBoxCapture box;
        MainWindowFixture window(OwnDatabase("delete from fmt_names;"));
        TMainForm& f = window.Form();
        window.Open();
        PressKey(f, Qt::Key_Return);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(f.ADOQuery2->SQL(), QStringList(FieldsStatement(0)));
        QCOMPARE(f.ADOQuery3->SQL(), QStringList(KeysStatement(0)));
        QVERIFY(f.ADOQuery2->Active() && f.ADOQuery3->Active());
        CompareStructure(f, "", {}, {});
    }

    void nothingHappensUntilOpened()
    {
        ErrorBoxCapture box;
        MainWindowFixture window(OwnDatabase());
        TMainForm& f = window.Form();
        auto commandsChangeNothing = [&f, &box] {
            PressKey(f, Qt::Key_Return);
            DoubleClickCurrentRow(f);
            PressKey(f, Qt::Key_F5);
            QCOMPARE(box.Texts(), QStringList());
            for (TADOQuery* q : {f.ADOQuery2, f.ADOQuery3, f.ADOQuery4}) {
                QVERIFY(!q->Active());
                QVERIFY(q->SQL().isEmpty());
            }
            QCOMPARE(f.LPole->text(), QString("Поля таблицы: "));
            QCOMPARE(f.LKey->text(), QString("Ключи таблицы: "));
            QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: "));
        };
        commandsChangeNothing();

        // The gate is the flag, not whether the list is open.
        window.Open();
        f.Opened = 0;
        SelectTable(f, "acc_account");
        commandsChangeNothing();
    }
};

QTEST_MAIN(TestStructureView)
#include "tst_structureview.moc"
