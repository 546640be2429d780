/*
 * Checks the search commands of the main window against a small SQLite dictionary whose matching
 * rows are known in advance. Each test opens its own window; nearly all use the database that
 * initTestCase makes once, and one builds a longer list. Many go through PressInTurn, which calls
 * the find handlers directly and compares row, cell, resume position and remembered text after
 * each press. The others send real keys and clicks, to cover focus, window activation, error
 * reports and closing.
 */
#include "app/TMainForm.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TFindDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

using TestSupport::ErrorBoxCapture;
using TestSupport::MainWindowFixture;

namespace {

// Five tables in name order, one description NULL, and the format numbers 7, 17, 70 first.
// acc_rest has five fields with "sum" in rows 2 and 5, account seven with "sum" in 2 and 7.
const char* const FixtureSql = R"(
create table fmt_names(t_id integer, t_name varchar(30), t_comment varchar(80));
create table fmt_fields(t_id integer primary key, t_fmtid integer, t_name varchar(30), t_comment varchar(80),
                        t_type integer, t_size integer, t_offset integer);
create table fmt_keys(t_fmtid integer, t_keynum integer, t_fmtfldid integer);
insert into fmt_names values (7, 'acc_rest', 'Остатки по счетам');
insert into fmt_names values (17, 'account', null);
insert into fmt_names values (70, 'balance', 'Баланс счетов');
insert into fmt_names values (3, 'client_account', 'Счета клиентов');
insert into fmt_names values (5, 'deal', 'Сделки');
insert into fmt_fields values (1, 7, 't_account', 'Номер счета', 7, 25, 0);
insert into fmt_fields values (2, 7, 't_sum', 'Сумма', 25, 8, 25);
insert into fmt_fields values (3, 7, 't_date', 'Дата', 9, 4, 33);
insert into fmt_fields values (4, 7, 't_note', null, 7, 10, 37);
insert into fmt_fields values (5, 7, 't_sum_nat', 'Сумма в рублях', 25, 8, 47);
insert into fmt_fields values (11, 17, 't_id', 'Номер', 1, 4, 0);
insert into fmt_fields values (12, 17, 't_summary', 'Итог', 7, 40, 4);
insert into fmt_fields values (13, 17, 't_a', 'А', 12, 1, 44);
insert into fmt_fields values (14, 17, 't_b', 'Б', 12, 1, 45);
insert into fmt_fields values (15, 17, 't_c', 'В', 12, 1, 46);
insert into fmt_fields values (16, 17, 't_d', 'Г', 12, 1, 47);
insert into fmt_fields values (17, 17, 't_sum', 'Сумма', 25, 8, 48);
)";

// One expected press. In the cases below a press that finds nothing ends on the last row; its
// position then stays at the last match if the text is repeated, and is 0 if the text is new.
struct Press {
    QString text;
    int row;       // current row after the press, from 1
    int position;  // resume position after it
};
using Presses = std::vector<Press>;

// Child widgets are reached by object name, so renaming one in the dialog leaves these helpers
// returning null.
QLineEdit* TextBox(TFindDialog* dialog) { return dialog->findChild<QLineEdit*>("FindText"); }
QPushButton* FindNextButton(TFindDialog* dialog) { return dialog->findChild<QPushButton*>("FindNext"); }

// Keeps the current row and changes only the column, which decides the field a search reads.
void SelectColumn(TDBGrid* grid, int column)
{
    grid->SetCurrentCell(grid->CurrentCell().row(), column);
}

// The structure of the table in the given row of the table list, as Enter shows it.
void ShowStructure(TMainForm& f, int row)
{
    // Rows count from 1 in name order: 1 is acc_rest with five fields, 2 is account with seven.
    // The key is sent straight to the grid, whichever widget has the focus.
    f.ADOQuery1->SetRecNo(row);
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
}

} // namespace

// Lets Presses travel through QTest data columns; it must stand at global scope, before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Presses)

class TestFindCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Path of the shared database inside dir_, whose folder lives as long as the test object.
    // Empty until initTestCase has run.
    QString database_;

    // Presses Find Next in the dialog once per entry, with its text, and checks where each
    // press leaves the dialog's grid and search state.
    static void PressInTurn(TMainForm& f, TFindDialog* dialog, const Presses& presses)
    {
        // Anything other than FindDialog1 is taken to be the second dialog, which picks the
        // matching grid, handler, position and text below.
        const bool tableList = dialog == f.FindDialog1;
        TDBGrid* grid = tableList ? f.DBGrid1 : f.DBGrid2;
        for (size_t i = 0; i < presses.size(); ++i) {
            const Press& p = presses[i];
            dialog->SetFindText(p.text);
            // The handler is called without a click, so the dialog need not be shown.
            tableList ? f.FindDialog1Find() : f.FindDialog2Find();
            // Names the press in a failure message, as in "3 'account'".
            const QByteArray step = QByteArray::number(qulonglong(i + 1)) + " '" + p.text.toUtf8() + "'";
            // RecNo counts from 1 and the cell row from 0, hence the - 1 below; checking both
            // shows that query and grid moved together. A failed check leaves only this helper,
            // and the calling test goes on.
            QVERIFY2(grid->DataSet()->RecNo() == p.row, step.constData());
            QVERIFY2(grid->CurrentCell().row() == p.row - 1, step.constData());
            QVERIFY2((tableList ? f.FindPos1 : f.FindPos2) == p.position, step.constData());
            QVERIFY2((tableList ? f.FindText1 : f.FindText2) == p.text, step.constData());
        }
    }

private slots:
    void initTestCase()
    {
        // QTest runs this once before the tests, so they can all open the same file.
        database_ = TestSupport::CreateSqliteDatabase(dir_, FixtureSql);
    }

    // Searches the name column, where the grid stands after opening. "account" is in rows 2 and 4,
    // the latter as client_account, while acc_rest in row 1 lacks it.
    void workedExample()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        const Presses presses = {
            {"account", 2, 2},
            {"account", 4, 4},
            {"account", 5, 4}, // rows up to 4 passed unread, 5 does not match
            {"account", 5, 4},
            {"acc", 1, 1},     // a new text starts over
            {"Acc", 5, 0},     // case counts
            {"acc", 1, 1},
        };
        ErrorBoxCapture box;
        PressInTurn(f, f.FindDialog1, presses);
        // Running out of matches is not an error: the grid just stops on the last row.
        QVERIFY(box.Texts().isEmpty());
    }

    void tableListColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Presses>("presses");
        // The numbers in rows 1 to 3 are 7, 17 and 70, so each contains the digit; 3 and 5 do not,
        // and the fourth press ends on row 5 with the position still 3.
        QTest::newRow("number by its digits") << 2 << Presses{{"7", 1, 1}, {"7", 2, 2}, {"7", 3, 3}, {"7", 5, 3}};
        // Row 2 has a NULL description and is passed over. Row 4 begins with a capital С, so it
        // does not match either.
        QTest::newRow("description past a NULL") << 1 << Presses{{"сч", 1, 1}, {"сч", 3, 3}, {"сч", 5, 3}};
        QTest::newRow("empty text matches nothing") << 1 << Presses{{"сч", 1, 1}, {"", 5, 0}, {"", 5, 0}};
        // The trailing blank is part of the text: with it nothing matches, without it row 5 does.
        QTest::newRow("blanks count") << 1 << Presses{{"Сделки ", 5, 0}, {"Сделки", 5, 5}};
        // The underscore is an ordinary character. As an SQL LIKE wildcard it would also match
        // account in row 2.
        QTest::newRow("match in the first row") << 0 << Presses{{"acc_", 1, 1}, {"acc_", 5, 1}};
    }

    void tableListColumns()
    {
        QFETCH(int, column);
        QFETCH(Presses, presses);
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        SelectColumn(f.DBGrid1, column);
        PressInTurn(f, f.FindDialog1, presses);
    }

    void unsearchableFieldsColumnWalksToTheLastRow_data()
    {
        // The texts for size and offset do occur in their columns: t_sum has size 8 and t_account
        // offset 0. Ending on row 5 with position 0 therefore shows that the columns are not
        // searched, not that the value is absent.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("Тип") << 2 << "money";
        QTest::newRow("Размер") << 3 << "8";
        QTest::newRow("Смещение") << 4 << "0";
    }

    void unsearchableFieldsColumnWalksToTheLastRow()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        ShowStructure(f, 1);
        // Starts away from the first row, so that the walk to row 5 does not depend on where the
        // structure opened.
        f.ADOQuery2->SetRecNo(2);
        SelectColumn(f.DBGrid2, column);
        PressInTurn(f, f.FindDialog2, {{"sum", 5, 0}, {text, 5, 0}});
    }

    void movedColumnKeepsTheNameOfItsPosition()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        // Puts the description column in front of the name column on screen only.
        f.DBGrid1->horizontalHeader()->moveSection(1, 0);
        QCOMPARE(f.DBGrid1->ColumnField(0)->FieldName(), QString("Описание"));
        SelectColumn(f.DBGrid1, 0);
        QCOMPARE(f.DBGrid1->SelectedField()->FieldName(), QString("Описание"));
        // Position 0 still reads names although it shows descriptions: "deal" is found in row 5,
        // while "Сделки", the description of that same row, is not.
        PressInTurn(f, f.FindDialog1, {{"deal", 5, 5}, {"Сделки", 5, 0}});
        SelectColumn(f.DBGrid1, 1); // now shows Наименование, but position 1 reads Описание
        PressInTurn(f, f.FindDialog1, {{"Баланс", 3, 3}, {"balance", 5, 0}});
    }

    void fieldsSearchOnAQueryNotOpenReportsAndStartsAfterEnter()
    {
        ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        // The dialog opens even though the fields query has not been opened yet; only the search
        // itself fails.
        QTest::keyClick(f.DBGrid2, Qt::Key_F4);
        QVERIFY(f.FindDialog2->isVisible());
        TextBox(f.FindDialog2)->setText("sum");
        QTest::mouseClick(FindNextButton(f.FindDialog2), Qt::LeftButton);
        QCOMPARE(box.Texts(), QStringList("ADOQuery2: Cannot perform this operation on a closed dataset."));
        QVERIFY(f.FindDialog2->isVisible());
        // The failed search must leave position and text untouched, so that the next one begins at
        // row 1 as if it were the first.
        QCOMPARE(f.FindPos2, 0);
        QCOMPARE(f.FindText2, QString());

        ShowStructure(f, 1);
        // The same text and button now work: t_sum is in row 2, and the count of messages stays at
        // 1.
        QTest::mouseClick(FindNextButton(f.FindDialog2), Qt::LeftButton);
        QCOMPARE(box.Texts().size(), 1);
        QCOMPARE(f.ADOQuery2->RecNo(), 2);
        QCOMPARE(f.FindPos2, 2);
    }

    void resumePositionCarriesOverToAnotherTablesFields()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        // Moves the table list's position to 3, which the last check expects to find unchanged
        // after all the searches in the fields.
        PressInTurn(f, f.FindDialog1, {{"a", 1, 1}, {"a", 2, 2}, {"a", 3, 3}});
        ShowStructure(f, 1);
        // The table list's position is its own: the fields search starts at row 1.
        PressInTurn(f, f.FindDialog2, {{"sum", 2, 2}, {"sum", 5, 5}});
        ShowStructure(f, 2);
        QCOMPARE(f.ADOQuery2->RecordCount(), 7);
        // The position 5 left by acc_rest still applies, so t_summary in row 2 of account is
        // passed over and t_sum in row 7 is found. "su" is a new text, so it starts over and does
        // reach row 2.
        PressInTurn(f, f.FindDialog2, {{"sum", 7, 7}, {"su", 2, 2}});
        QCOMPARE(f.FindPos1, 3);
    }

    void f4OpensOnlyAfterOpenAndThenOnlyBringsToFront()
    {
        ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        // Before Open the key does nothing on either grid.
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QTest::keyClick(f.DBGrid2, Qt::Key_F4);
        QVERIFY(!f.FindDialog1->isVisible());
        QVERIFY(!f.FindDialog2->isVisible());
        f.FindDialog1->SetFindText("acc");
        f.FindDialog1Find(); // the query is closed, yet nothing is reported before Open
        QVERIFY(box.Texts().isEmpty());
        // The handler returned before taking over the dialog's text.
        QCOMPARE(f.FindText1, QString());

        window.Open();
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QVERIFY(f.FindDialog1->isVisible());
        // Window activation arrives through the event loop, so it is waited for rather than
        // checked at once.
        QTRY_COMPARE(QApplication::activeWindow(), f.FindDialog1);
        TextBox(f.FindDialog1)->setText("account");
        QTest::mouseClick(FindNextButton(f.FindDialog1), Qt::LeftButton);
        QCOMPARE(f.ADOQuery1->RecNo(), 2);

        f.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        // With the dialog already open, the key only brings it to the front: its text, the current
        // row and the position must all survive.
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QTRY_COMPARE(QApplication::activeWindow(), f.FindDialog1);
        QCOMPARE(f.FindDialog1->FindText(), QString("account"));
        QCOMPARE(f.ADOQuery1->RecNo(), 2);
        QCOMPARE(f.FindPos1, 2);
        QVERIFY(!f.FindDialog2->isVisible());
        QVERIFY(box.Texts().isEmpty());
    }

    void searchEndToEndThroughTheDialog()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QTRY_COMPARE(QApplication::activeWindow(), f.FindDialog1);
        // Typed into whatever has the focus, not into the text box by name, so the test also
        // proves that the dialog opens ready for typing.
        QTest::keyClicks(QApplication::focusWidget(), "account");
        QPushButton* findNext = FindNextButton(f.FindDialog1);
        QTest::mouseClick(findNext, Qt::LeftButton);
        QCOMPARE(f.DBGrid1->CurrentCell().row(), 1);
        // Return has to act as another Find Next wherever the focus went after the click: it goes
        // on from row 2 to row 4, cell row 3.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.DBGrid1->CurrentCell().row(), 3);
        QCOMPARE(f.FindPos1, 4);
        QCOMPARE(f.FindText1, QString("account"));

        // Both dialogs at once, each on its own grid.
        ShowStructure(f, 1);
        QTest::keyClick(f.DBGrid2, Qt::Key_F4);
        QTRY_COMPARE(QApplication::activeWindow(), f.FindDialog2);
        QVERIFY(f.FindDialog1->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), "sum");
        QTest::mouseClick(FindNextButton(f.FindDialog2), Qt::LeftButton);
        QCOMPARE(f.DBGrid2->CurrentCell().row(), 1);
        // The table list stays on row 1, where ShowStructure put it, although the fields search
        // moved to row 2.
        QCOMPARE(f.ADOQuery1->RecNo(), 1);
    }

    // The same presses are expected for each combination, including all three options together.
    void findDialog2OptionsChangeNothing_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("up");
        QTest::newRow("as shown") << false << false << false;
        QTest::newRow("match case") << true << false << false;
        QTest::newRow("whole word") << false << true << false;
        QTest::newRow("up") << false << false << true;
        QTest::newRow("all three") << true << true << true;
    }

    // The presses are chosen to give the options away: a search that ignored case would find "T_"
    // in row 1, and one that went up from the start would not reach row 2.
    void findDialog2OptionsChangeNothing()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, up);
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        ShowStructure(f, 1);
        f.FindDialog2->Execute();
        f.FindDialog2->findChild<QCheckBox*>("MatchCase")->setChecked(matchCase);
        f.FindDialog2->findChild<QCheckBox*>("WholeWord")->setChecked(wholeWord);
        f.FindDialog2->findChild<QRadioButton*>(up ? "Up" : "Down")->setChecked(true);
        // Forward, any part of a value, case counting: "sum" inside t_sum, never "T_" in t_...
        PressInTurn(f, f.FindDialog2, {{"sum", 2, 2}, {"sum", 5, 5}, {"T_", 5, 0}});
    }

    void foundRowStandsAmidTheView()
    {
        // Names run from t000 to t199 with leading zeros, so name order equals number order and
        // the digits in a name are its cell row.
        QString sql = "create table fmt_names(t_id integer, t_name varchar(30), t_comment varchar(80));\n";
        for (int i = 0; i < 200; ++i)
            sql += QString("insert into fmt_names values (%1, 't%2', null);\n").arg(i).arg(i, 3, 10, QChar('0'));
        const QString database = TestSupport::CreateSqliteDatabase(dir_, sql, "long-list.db");
        MainWindowFixture window(database);
        TMainForm& f = window.Form();
        window.Open();
        TDBGrid* grid = f.DBGrid1;
        // Where the found row should stand, from the rows the grid shows once it has settled.
        enum Place { Middle, First, Last };
        const struct {
            const char* text;
            int row;
            Place place;
        } cases[] = {{"t150", 150, Middle}, {"t002", 2, First}, {"t198", 198, Last}, {"t100", 100, Middle}};
        for (const auto& c : cases) {
            f.FindDialog1->SetFindText(c.text);
            f.FindDialog1Find();
            // Whole rows only, assuming the rows are equally high; a partly shown last row is cut
            // off by the division.
            const int visible = grid->viewport()->height() / grid->rowHeight(0);
            // The cases depend on a window of ordinary size. With 6 rows, (6 - 1) / 2 = 2 of them
            // stand above the found one, so t002 already puts row 0 at the top.
            QVERIFY(visible > 5 && visible < 150);
            QCOMPARE(grid->CurrentCell().row(), c.row);
            // In the middle case (visible - 1) / 2 rows stand above the found one: with 21
            // visible, t150 has row 140 at the top.
            if (c.place == Last) // the rows after it run out: the last row stands at the bottom
                QCOMPARE(grid->TopRow() + grid->RowsInView() - 1, 199);
            else
                QCOMPARE(grid->TopRow(), c.place == First ? 0 : c.row - (visible - 1) / 2);
        }
    }

    void tableListSelectionStaysHighlightedBehindItsDialog()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        ShowStructure(f, 1);
        // Focus goes to the other grid first, so the highlight on the table list cannot come from
        // having the focus.
        f.DBGrid2->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QTRY_COMPARE(QApplication::activeWindow(), f.FindDialog1);
        QVERIFY(!f.isActiveWindow());
        // Reads the painted colour two pixels inside the current cell's corner, so it checks what
        // is on screen rather than the selection model.
        auto background = [](TDBGrid* grid) {
            const QRect cell = grid->visualRect(grid->currentIndex());
            return grid->viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(2, 2));
        };
        // The Active group is asked for on purpose: the main window is inactive here, yet the cell
        // must look as it does in an active one.
        const QColor highlight = f.DBGrid1->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(background(f.DBGrid1), highlight);
        QVERIFY(background(f.DBGrid2) != highlight);
    }

    void closingTheMainWindowEndsTheRunWithItsDialogsOpen()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        ShowStructure(f, 1);
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QTest::keyClick(f.DBGrid2, Qt::Key_F4);
        QVERIFY(f.FindDialog1->isVisible() && f.FindDialog2->isVisible());
        // Queued, so that the window closes inside exec() below and not before the loop has begun.
        QTimer::singleShot(0, f.Close2, &QAction::trigger);
        QTimer stuck; // an open dialog kept the run going
        stuck.setSingleShot(true);
        // Turns a loop that never ends into a failed comparison: after five seconds exec() returns
        // 1 instead of 0.
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(TestFindCommands)
#include "tst_find_commands.moc"
