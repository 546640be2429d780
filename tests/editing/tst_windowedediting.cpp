/*
 * Types into a grid over a table where the row at position r has id r + 1, so an edited row can be
 * read from the database without asking the grid. Each test scrolls with SetTopRow, picks a row
 * with RowAt, clicks it to make it current, types, and then leaves it. Afterwards the database,
 * the dataset's state and the grid are compared. Error boxes are captured during a test, so an
 * unexpected message shows up as a failed comparison.
 */
#include "support/EditingFixture.h"

#include <QScrollBar>

using namespace EditingTest;

// Typing into a cell of a result far longer than the screen and leaving its row: whichever
// key or click leaves it, and wherever the row sits in the window of rows in sight, the
// typed value reaches the database, the editor closes and the row loses its edit mark. On a
// SQLite file of 20,000 rows.
class TestWindowedEditing : public QObject {
    Q_OBJECT

    static constexpr int TableRows = 20'000;
    // Made anew by init and dropped by cleanup for each data row, so one case's edits never reach
    // the next. The GridWindow is local to the test and is gone before cleanup runs.
    std::unique_ptr<Database> db_;

public:
    enum class Place { FirstInView, LastInView, Middle };
    // Registers the enum with Qt's meta-object system, so that it can serve as a test data column.
    Q_ENUM(Place)
    // The ways of leaving a row (Tab and Enter stay on it, and keep the row in edit).
    enum class Leave { Down, Up, PageDown, PageUp, CtrlEnd, CtrlHome, ClickAnotherRow };
    Q_ENUM(Leave)

private:
    // Gives a row number in the whole result, counted from 0, not a line on the screen. Call it
    // after SetTopRow: with top 9,000 and 20 rows in view, the last is 9,019 and the middle 9,010.
    static int RowAt(const GridWindow& w, Place place)
    {
        const int top = w.grid->TopRow();
        switch (place) {
        case Place::FirstInView: return top;
        case Place::LastInView: return top + w.grid->RowsInView() - 1;
        case Place::Middle: return top + w.grid->RowsInView() / 2;
        }
        return top;
    }

    static void LeaveCell(GridWindow& w, Leave leave, int row)
    {
        switch (leave) {
        case Leave::Down: w.Press(Qt::Key_Down); return;
        case Leave::Up: w.Press(Qt::Key_Up); return;
        case Leave::PageDown: w.Press(Qt::Key_PageDown); return;
        case Leave::PageUp: w.Press(Qt::Key_PageUp); return;
        case Leave::CtrlEnd: w.Press(Qt::Key_End, Qt::ControlModifier); return;
        case Leave::CtrlHome: w.Press(Qt::Key_Home, Qt::ControlModifier); return;
        // Clicks the row above, which is in view unless the row is the top one; then the row below
        // is taken. With top 9,000, row 9,010 leads to 9,009, but row 9,000 to 9,001.
        case Leave::ClickAnotherRow: w.Click(row == w.grid->TopRow() ? row + 1 : row - 1, 1); return;
        }
    }

private slots:
    void init()
    {
        db_ = std::make_unique<Database>(Backend::SQLite);
        // The recursive query counts from 1 to TableRows in a single insert. Position 0 thus holds
        // id 1, 'row 1' and 10.
        db_->Execute(QString("create table big(id integer primary key, name text, amount integer);\n"
                             "insert into big with recursive n(i) as (select 1 union all select i + 1 from n"
                             " where i < %1) select i, 'row ' || i, i * 10 from n;\n")
                         .arg(TableRows));
    }
    void cleanup() { db_.reset(); }

    void leavingTheCellSavesIt_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<Place>("place");
        QTest::addColumn<Leave>("leave");
        const struct {
            const char* name;
            Place place;
        } places[] = {
            {"first in view", Place::FirstInView}, {"last in view", Place::LastInView}, {"mid-view", Place::Middle}};
        const struct {
            const char* name;
            Leave leave;
        } leaves[] = {{"Down", Leave::Down}, {"Up", Leave::Up}, {"PgDn", Leave::PageDown}, {"PgUp", Leave::PageUp},
            {"Ctrl+End", Leave::CtrlEnd}, {"Ctrl+Home", Leave::CtrlHome}, {"click", Leave::ClickAnotherRow}};
        // Starting at 1 rather than 0 leaves a row above for Up from the first row in view.
        // Starting at 19,960 leaves one below the last in view, provided fewer than 40 rows fit.
        // Three tops, three places and seven ways make 63 cases.
        for (const int top : {1, 9'000, TableRows - 40}) {
            for (const auto& p : places)
                for (const auto& l : leaves)
                    QTest::newRow(qPrintable(QString("top %1, %2, %3").arg(top).arg(p.name, l.name)))
                        << top << p.place << l.leave;
        }
    }

    void leavingTheCellSavesIt()
    {
        QFETCH(int, top);
        QFETCH(Place, place);
        QFETCH(Leave, leave);
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from big order by id");
        w.grid->SetTopRow(top);
        const int row = RowAt(w, place);
        w.Click(row, 1);
        QCOMPARE(w.CurrentRow(), row);
        w.Type("typed");
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        LeaveCell(w, leave, row);
        // Checked before the data, so that a refused save is reported by its message and not
        // merely as a wrong value.
        QCOMPARE(box.Texts(), QStringList());
        // Positions count from 0 and ids from 1: row 9,000 is id 9,001.
        const QString id = QString::number(row + 1);
        QCOMPARE(db_->Read("select name from big where id = " + id), Rows({{"typed"}}));
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Cell(row, 1), QString("typed"));
        QVERIFY(w.Indicator(row) != TDataSource::EditMark);
        QVERIFY(w.CurrentRow() != row);
        // The model's rows count from the top of the view, and leaving the row may have scrolled
        // it, so TopRow is read again here.
        QVERIFY(!w.grid->indexWidget(w.grid->model()->index(row - w.grid->TopRow(), 1)));
        // Exactly one row holds the text, so the save touched no neighbour.
        QCOMPARE(db_->Read("select count(*) from big where name = 'typed'"), Rows({{"1"}}));
    }

    void newRowIsSavedByEveryWayOfLeavingIt_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::newRow("Down") << Leave::Down;
        QTest::newRow("Up") << Leave::Up;
        QTest::newRow("Ctrl+End") << Leave::CtrlEnd;
        QTest::newRow("Ctrl+Home") << Leave::CtrlHome;
        QTest::newRow("click") << Leave::ClickAnotherRow;
    }
    void newRowIsSavedByEveryWayOfLeavingIt()
    {
        QFETCH(Leave, leave);
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from big order by id");
        w.grid->SetTopRow(9'000);
        const int row = RowAt(w, Place::Middle);
        w.Click(row, 1);
        // The new row takes the current row's place, so its number is still row and LeaveCell can
        // be given the same value.
        w.Press(Qt::Key_Insert);
        QCOMPARE(w.query.State(), TDataSetState::dsInsert);
        // Only the name is typed. SQLite assigns an integer primary key that is left out, so the
        // row is looked up by name below.
        w.Type("new row");
        LeaveCell(w, leave, row);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(db_->Read("select count(*) from big where name = 'new row'"), Rows({{"1"}}));
    }

    // A scroll of the rows alone moves no current row: the typed text stays in its row, the
    // row keeps its edit mark, and the next move of the current row saves it.
    void scrollingKeepsTheTypedTextUntilTheRowIsLeft()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from big order by id");
        w.grid->SetTopRow(5'000);
        const int row = RowAt(w, Place::LastInView);
        w.Click(row, 1);
        w.Type("typed");
        // The edited row is now about 7,000 rows above the view, yet its text and edit mark must
        // still be readable by row number.
        w.grid->SetTopRow(12'000);
        QCOMPARE(w.Cell(row, 1), QString("typed"));
        QCOMPARE(w.Indicator(row), TDataSource::EditMark);
        // Down moves on from the edited row, not from the rows in view, so the current row ends at
        // row + 1.
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select name from big where id = " + QString::number(row + 1)), Rows({{"typed"}}));
        QCOMPARE(w.CurrentRow(), row + 1);
    }
};

// Unlike a test of plain parsing, this one shows widgets and sends them keys, so it needs the
// application object that QTEST_MAIN creates.
QTEST_MAIN(TestWindowedEditing)
#include "tst_windowedediting.moc"
