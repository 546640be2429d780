#include "BrowseTestSupport.h"
#include "support/TestSupport.h"

#include <QScrollBar>

using namespace BrowseTest;
using namespace TestSupport;

namespace {

// Table-list rows whose names the content view must show, or refuse without a word.
const QString NamesSql = QStringLiteral(R"(
insert into fmt_names values (4, 'cl_client   ', 'padded as a fixed-width column pads it');
insert into fmt_names values (5, 'main.cl_client', 'schema and table');
insert into fmt_names values (6, 'cl_client where 1=0', 'inner blank');
insert into fmt_names values (7, 'cl_client;delete from cl_client', 'semicolon');
insert into fmt_names values (8, 'cl_client--', 'comment');
insert into fmt_names values (9, '', 'empty');
insert into fmt_names values (10, '2cl_client', 'first a digit');
)");

// A table wider and longer than its grids, with as many fields in the dictionary.
const QString WideSql = QStringLiteral(R"(
insert into fmt_names values (11, 'wide_long', 'wider and longer than the grids');
drop table if exists wide_long;
create table wide_long(c1 varchar(30), c2 varchar(30), c3 varchar(30), c4 varchar(30), c5 varchar(30),
                       c6 varchar(30), c7 varchar(30), c8 varchar(30), c9 varchar(30), c10 varchar(30));
with recursive n(i) as (select 1 union all select i + 1 from n where i < 200)
insert into wide_long select 'a' || i, 'b' || i, 'c' || i, 'd' || i, 'e' || i, 'f' || i, 'g' || i, 'h' || i, 'i' || i, 'j' || i
from n;
with recursive n(i) as (select 1 union all select i + 1 from n where i < 40)
insert into fmt_fields select 1000 + i, 11, 'c' || i, 'column number ' || i, 7, 30, 30 * i from n;
insert into fmt_names values (12, 'wide_empty', 'as wide, without rows');
drop table if exists wide_empty;
create table wide_empty as select * from wide_long where 0;
)");

const QStringList ClientColumns = {"t_id", "t_name"};
const Rows ClientRows = {{"1", "ООО Ромашка"}, {"2", "ИП Иванов"}};

// Types text into a cell of a grid as a user does: the first key opens the cell's editor.
void TypeInto(TDBGrid* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    grid->SetCurrentCell(row, column);
    for (QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && (focus == grid || grid->isAncestorOf(focus)) ? focus : grid;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestContentView : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString database_;

private slots:
    void initTestCase()
    {
        database_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql() + NamesSql);
    }

    void showsTheContentThenTheStructure_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F5") << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Shift+F5") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+F5") << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void showsTheContentThenTheStructure()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "acc_account");
        PressKey(f, Qt::Key_F5, modifiers);

        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: acc_account"));
        QCOMPARE(Titles(f.DBGrid4), QStringList({"t_account", "t_rest", "t_open", "t_kind", "t_note"}));
        QCOMPARE(Cells(f.DBGrid4), Rows({{"40702810000000000001", "1500.25", "2024-01-15", "1", ""}}));
        QCOMPARE(f.ADOQuery4->SQL(), QStringList("select * from acc_account"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: acc_account"));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: acc_account"));
        QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 5);
        QCOMPARE(DisplayWidths(f.DBGrid3), QList<int>({10, 50}));

        // Enter on another row refreshes only the structure panes.
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_Return);
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: acc_account"));
        QCOMPARE(f.DBGrid4->DataSource()->rowCount(), 1);
    }

    // A row typed into a grid that F5 or a double-click would replace is saved first, outside
    // their silent guards: the database's refusal is shown, the command stops, and the typed
    // value stays for the user to correct or undo.
    void refusedSaveStopsF5AndDoubleClick()
    {
        QTemporaryDir dir;
        const QString database = TestSupport::CreateSqliteDatabase(dir, TestSupport::DictionaryFixtureSql() + R"(
create trigger refuse_kind before update on acc_account when new.t_kind > 5
begin select raise(abort, 'kind out of range'); end;
create trigger refuse_size before update on fmt_fields when new.t_size < 0
begin select raise(abort, 'size out of range'); end;
)");
        ErrorBoxCapture box;
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "acc_account");
        PressKey(f, Qt::Key_F5);
        TypeInto(f.DBGrid4, 0, 3, "9");
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);
        QCOMPARE(box.Texts(), QStringList("kind out of range."));
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: acc_account"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: acc_account"));
        QCOMPARE(f.ADOQuery4->State(), TDataSetState::dsEdit);
        QCOMPARE(f.DBGrid4->DataSource()->index(0, 3).data().toString(), QString("9"));

        box.Clear();
        f.ADOQuery4->Cancel();
        TypeInto(f.DBGrid2, 0, 3, "-1");
        BrowseTest::DoubleClickCurrentRow(f);
        QCOMPARE(box.Texts(), QStringList("size out of range."));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: acc_account"));
        QCOMPARE(f.ADOQuery2->State(), TDataSetState::dsEdit);
        QCOMPARE(f.DBGrid2->DataSource()->index(0, 3).data().toString(), QString("-1"));
    }

    void acceptedNamesAreShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        QTest::newRow("blanks at the end") << "cl_client   " << "select * from cl_client";
        QTest::newRow("schema and table") << "main.cl_client" << "select * from main.cl_client";
    }

    void acceptedNamesAreShown()
    {
        QFETCH(QString, name);
        QFETCH(QString, statement);
        ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, name);
        PressKey(f, Qt::Key_F5);

        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(f.ADOQuery4->SQL(), QStringList(statement));
        QCOMPARE(Titles(f.DBGrid4), ClientColumns);
        QCOMPARE(Cells(f.DBGrid4), ClientRows);
        // The captions show the name as read.
        QCOMPARE(f.Lall->text(), "Содержимое таблицы: " + name);
        QCOMPARE(f.LPole->text(), "Поля таблицы: " + name);
    }

    // A refused name or a table that isn't there empties the content grid and changes
    // nothing else, with no message.
    void refusedOrMissingTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("inner blank") << "cl_client where 1=0";
        QTest::newRow("semicolon") << "cl_client;delete from cl_client";
        QTest::newRow("comment") << "cl_client--";
        QTest::newRow("empty") << "";
        QTest::newRow("first a digit") << "2cl_client";
        QTest::newRow("no such table") << "deal";
    }

    void refusedOrMissingTable()
    {
        QFETCH(QString, name);
        ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);
        SelectTable(f, name);
        PressKey(f, Qt::Key_F5);

        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(!f.ADOQuery4->Active());
        QCOMPARE(f.DBGrid4->DataSource()->rowCount(), 0);
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: cl_client"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: cl_client"));
        QCOMPARE(f.DBGrid2->DataSource()->rowCount(), 2);

        // Nothing of the name ran: the table still holds its rows.
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);
        QCOMPARE(Cells(f.DBGrid4), ClientRows);
    }

    void structureFailsAfterTheContent()
    {
        ErrorBoxCapture box;
        const QString database = TestSupport::CreateSqliteDatabase(
            dir_, TestSupport::DictionaryFixtureSql() + "drop table fmt_keys;", "nokeys.db");
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "cl_client");
        PressKey(f, Qt::Key_F5);

        QCOMPARE(box.Texts(), QStringList("no such table: fmt_keys."));
        QCOMPARE(Cells(f.DBGrid4), ClientRows);
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: cl_client"));
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: cl_client"));
        QCOMPARE(f.DBGrid3->DataSource()->rowCount(), 0);
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: "));
    }

    // A grid that gets a new result starts at its first row and column, scrolled to the top
    // left, however far the last result was scrolled: the table list after a click on a
    // far-right cell and a new Open, the fields after Enter, the content after F5, also on a
    // table without rows.
    void newResultStartsAtTheTopLeft_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("next");
        QTest::newRow("table list, Open") << "DBGrid1"
                                          << "wide_long";
        QTest::newRow("fields, Enter") << "DBGrid2"
                                       << "wide_long";
        QTest::newRow("content, F5") << "DBGrid4"
                                     << "wide_long";
        QTest::newRow("content, F5 on an empty table") << "DBGrid4"
                                                       << "wide_empty";
    }
    void newResultStartsAtTheTopLeft()
    {
        QFETCH(QString, grid);
        QFETCH(QString, next);
        ErrorBoxCapture box;
        const QString database =
            TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql() + WideSql, "wide.db");
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        SelectTable(f, "wide_long");
        PressKey(f, Qt::Key_F5);
        QTRY_VERIFY(!f.ADOQuery4->Loading());
        auto* view = f.findChild<TDBGrid*>(grid);
        const QAbstractItemModel* model = view->DataSource();
        const int lastColumn = model->columnCount() - 1;
        // The table list is scrolled as a user does it, by a click on the current row's last
        // cell; the others to their far bottom right.
        if (view == f.DBGrid1) {
            const QRect cell = view->CellRect(view->CurrentCell().row(), lastColumn);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            view->SetCurrentCell(model->rowCount() - 1, lastColumn);
        }
        // A click scrolls its cell into view once it is sure not to be a double-click.
        QTRY_VERIFY(view->horizontalScrollBar()->value() > 0);
        QCOMPARE(view->CurrentCell().column(), lastColumn);

        if (view == f.DBGrid1) {
            window.Open();
        } else {
            SelectTable(f, next);
            PressKey(f, view == f.DBGrid2 ? Qt::Key_Return : Qt::Key_F5);
        }
        QTRY_VERIFY(!f.ADOQuery4->Loading());
        QCOMPARE(box.Texts(), QStringList());
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->RowScrollBar()->value(), 0);
        QCOMPARE(view->SelectedIndex(), 0);
        if (model->rowCount() == 0)
            return;
        QCOMPARE(view->CurrentCell(), model->index(0, 0));
        QCOMPARE(view->DataSet()->RecNo(), 1);
        if (view != f.DBGrid1)
            QVERIFY(view->RowScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestContentView)
#include "tst_contentview.moc"
