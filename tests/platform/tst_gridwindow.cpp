#include "support/EditingFixture.h"

#include "platform/widgets/GridAccessible.h"
#include "platform/widgets/ResultSelection.h"
#include "platform/widgets/RowWindow.h"

#include <QAccessible>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <functional>

using namespace EditingTest;

// A grid over a result far longer than the screen: the view holds a window of the rows in
// sight, and keys, the scroll bar, editing, selection, column moves, loading, reloading and
// accessibility still act on the whole result. On a SQLite file of 100,000 rows.
class TestGridWindow : public QObject {
    Q_OBJECT

    static constexpr int BigRows = 100'000;
    // The first row of a window of ten over a list of a hundred.
    static constexpr int ListWindowTop = 50;
    static inline const QString Big = QStringLiteral("select * from big order by id");
    std::unique_ptr<Database> db_;

    // The cell's value as the view shows it, read through the view's own model.
    static QString Shown(const GridWindow& w, int row, int column)
    {
        const QModelIndex cell = w.grid->model()->index(row - w.grid->TopRow(), column);
        return cell.data().toString();
    }

    static QString Name(int row) { return QString("row %1").arg(row + 1); }

    // The current cell, the first row in sight and the query agree, and the view paints the
    // current row's values and mark.
    static void CompareCurrent(const GridWindow& w, int row, int top, const char* step)
    {
        QVERIFY2(w.CurrentRow() == row, step);
        QVERIFY2(w.grid->TopRow() == top, step);
        QVERIFY2(w.query.RecNo() == row + 1, step);
        QVERIFY2(w.grid->currentIndex().isValid(), step);
        QVERIFY2(w.grid->currentIndex().row() == row - top, step);
        QVERIFY2(Shown(w, row, 1) == Name(row), step);
        const QVariant mark = w.grid->model()->headerData(row - top, Qt::Vertical, Qt::DisplayRole);
        QVERIFY2(mark.toString() == TDataSource::BrowseMark, step);
    }

private slots:
    void init()
    {
        db_ = std::make_unique<Database>(Backend::SQLite);
        db_->Execute("create table big(id integer primary key, name text, amount integer);\n"
                     "insert into big with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)"
                     " select i, 'row ' || i, i * 10 from n;\n"
                     "create table small(id integer primary key, title text);\n"
                     "insert into small values (1, 'one'), (2, 'two'), (3, 'three');\n");
    }
    void cleanup() { db_.reset(); }

    // Keys at the window's edges scroll it by as far as a view of the whole result would.
    void keysAtTheWindowEdges()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), Big);
        const int v = w.grid->RowsInView();
        QVERIFY(v > 5 && v < 100);
        const int last = BigRows - 1;
        const struct {
            const char* name;
            int top;
            int row;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int wantedRow;
            int wantedTop;
        } cases[] = {
            {"Down at the last row in sight", 0, v - 1, Qt::Key_Down, {}, v, 1},
            {"Down inside the window", 0, v - 2, Qt::Key_Down, {}, v - 1, 0},
            {"Up at the first row in sight", 500, 500, Qt::Key_Up, {}, 499, 499},
            {"PgDn", 0, 0, Qt::Key_PageDown, {}, v, 1},
            {"PgDn at the end", last - v + 1, last - 2, Qt::Key_PageDown, {}, last, last - v + 1},
            {"PgUp", 1000, 1000, Qt::Key_PageUp, {}, 1000 - v, 1000 - v},
            {"PgUp at the start", 0, 3, Qt::Key_PageUp, {}, 0, 0},
            {"Ctrl+End", 0, 0, Qt::Key_End, Qt::ControlModifier, last, last - v + 1},
            {"Ctrl+Home", last - v + 1, last, Qt::Key_Home, Qt::ControlModifier, 0, 0},
            {"Down at the last row", last - v + 1, last, Qt::Key_Down, {}, last, last - v + 1},
        };
        for (const auto& c : cases) {
            w.grid->SetCurrentCell(c.row, 1);
            w.grid->SetTopRow(c.top);
            CompareCurrent(w, c.row, c.top, c.name);
            w.Press(c.key, c.modifiers);
            CompareCurrent(w, c.wantedRow, c.wantedTop, c.name);
        }
        // Ctrl+End and Ctrl+Home also go to the last and the first column.
        w.Press(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.grid->CurrentCell(), w.source.index(last, 2));
        w.Press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.grid->CurrentCell(), w.source.index(0, 0));
        // A key with the current row scrolled far away acts on that row, and brings it back.
        w.grid->SetCurrentCell(10, 0);
        w.grid->SetTopRow(50'000);
        QVERIFY(!w.grid->currentIndex().isValid());
        w.Press(Qt::Key_Right);
        CompareCurrent(w, 10, 10, "Right far from the current row");
        QCOMPARE(w.grid->CurrentCell().column(), 1);
        QCOMPARE(box.Texts(), QStringList());
    }

    // The row bar maps the whole result while the view's window stays a screenful; the
    // wheel scrolls the rows without moving the current one.
    void rowBarMapsTheWholeResult()
    {
        GridWindow w(db_->ConnectionString(), Big);
        const int v = w.grid->RowsInView();
        QScrollBar* bar = w.grid->RowScrollBar();
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), BigRows - v);
        QCOMPARE(bar->pageStep(), v);
        QVERIFY(w.grid->model()->rowCount() <= v + 1);
        QCOMPARE(w.grid->verticalHeader()->count(), w.grid->model()->rowCount());

        w.grid->SetTopRow(BigRows);
        QCOMPARE(w.grid->TopRow(), BigRows - v);
        QCOMPARE(Shown(w, BigRows - 1, 1), Name(BigRows - 1));
        QCOMPARE(w.grid->CellAt(w.grid->CellRect(BigRows - 1, 2).center()), w.source.index(BigRows - 1, 2));
        QCOMPARE(w.grid->verticalScrollBar()->value(), 0);

        w.grid->SetTopRow(40'000);
        QWheelEvent down(QPointF(20, 20), w.grid->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid->viewport(), &down);
        QCOMPARE(w.grid->TopRow(), 40'000 + QApplication::wheelScrollLines());
        QCOMPARE(w.CurrentRow(), 0);
        QCOMPARE(Shown(w, w.grid->TopRow(), 1), Name(w.grid->TopRow()));
    }

    // An edit ninety thousand rows down goes back to that row and no other.
    void editFarDownIsWrittenToItsRow()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), Big);
        w.grid->SetCurrentCell(89'999, 1);
        w.Type("changed");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(db_->Read("select id, name from big where id between 89999 and 90001 order by id"),
            Rows({{"89999", "row 89999"}, {"90000", "changed"}, {"90001", "row 90001"}}));
        QCOMPARE(w.Cell(89'999, 1), QString("changed"));
        QCOMPARE(w.CurrentRow(), 90'000);
    }

    // A row inserted or deleted far down goes to the table, and the window shows the rows
    // around it in their new places.
    void insertAndDeleteFarDown()
    {
        TestSupport::ErrorBoxCapture box;
        const DeleteAnswer yes(true);
        GridWindow w(db_->ConnectionString(), Big);
        w.grid->SetCurrentCell(90'000, 0);
        w.Click(90'000, 0);
        w.Press(Qt::Key_Insert);
        QCOMPARE(w.CurrentRow(), 90'000);
        QCOMPARE(Shown(w, 90'001, 1), Name(90'000));
        w.Type("200000");
        w.Click(90'000, 1);
        w.Type("inserted");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select id, name from big where id = 200000"), Rows({{"200000", "inserted"}}));
        QCOMPARE(w.RowCount(), BigRows + 1);

        w.grid->SetCurrentCell(50'000, 1);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select count(*) from big where id = 50001"), Rows({{"0"}}));
        QCOMPARE(w.RowCount(), BigRows);
        QCOMPARE(Shown(w, 50'000, 1), Name(50'001));
        QCOMPARE(w.grid->RowScrollBar()->maximum(), BigRows - w.grid->RowsInView());
    }

    // A row inserted at the window's first row is in sight: the rows from there move down
    // one, and a view's current cell moves with its row. Only a row inserted above the window
    // shifts what it shows under a current cell that stays put.
    void insertAtTheWindowsTopRowMovesTheRowsInSight_data()
    {
        QTest::addColumn<int>("at");             // the result's row the new one takes
        QTest::addColumn<int>("currentMovedTo"); // the window's row of a current cell at its first row
        QTest::addColumn<int>("fourthMovedTo");  // and of one at its fourth
        QTest::addColumn<QString>("shownFirst");
        const int top = ListWindowTop;
        QTest::newRow("above the window") << top - 1 << 0 << 3 << "r49";
        QTest::newRow("at the window's top row") << top << 1 << 4 << "";
        QTest::newRow("below the window's top row") << top + 1 << 0 << 4 << "r50";
    }
    void insertAtTheWindowsTopRowMovesTheRowsInSight()
    {
        QFETCH(int, at);
        QFETCH(int, currentMovedTo);
        QFETCH(int, fourthMovedTo);
        QFETCH(QString, shownFirst);
        const int top = ListWindowTop;
        QStringList rows;
        for (int row = 0; row < 100; ++row)
            rows << QString("r%1").arg(row);
        QStringListModel source(rows);
        RowWindow window;
        window.SetSource(&source);
        window.SetCapacity(10);
        window.SetTop(top);
        QTableView view;
        view.setModel(&window);
        view.setCurrentIndex(window.index(0, 0));
        const QPersistentModelIndex fourth = window.index(3, 0);

        QVERIFY(source.insertRows(at, 1));
        QCOMPARE(window.rowCount(), 10);
        QCOMPARE(window.index(0, 0).data().toString(), shownFirst);
        QCOMPARE(view.currentIndex().row(), currentMovedTo);
        if (at >= top)
            QCOMPARE(view.currentIndex().data().toString(), QString("r50"));
        QCOMPARE(fourth.row(), fourthMovedTo);
    }

    // A block of more rows than the window holds is kept whole, whichever way it was made,
    // and Ctrl+C copies exactly its cells.
    void blockLargerThanTheWindowIsCopiedExactly()
    {
        GridWindow w(db_->ConnectionString(), Big);
        const int v = w.grid->RowsInView();
        const auto expected = [&](int top, int bottom, int left, int right) {
            QString text;
            for (int column = left; column <= right; ++column)
                text += w.source.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                    + (column < right ? "\t" : "\n");
            for (int row = top; row <= bottom; ++row) {
                for (int column = left; column <= right; ++column)
                    text += w.Cell(row, column) + (column < right ? "\t" : "\n");
            }
            return text;
        };
        const auto copied = [&] {
            w.Press(Qt::Key_C, Qt::ControlModifier);
            return QGuiApplication::clipboard()->text();
        };

        w.Click(10, 0);
        w.Press(Qt::Key_PageDown, Qt::ShiftModifier);
        w.Press(Qt::Key_PageDown, Qt::ShiftModifier);
        w.Press(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(w.CurrentRow(), 10 + 2 * v);
        QVERIFY(w.grid->IsCellSelected(10, 0));
        QVERIFY(!w.grid->IsCellSelected(9, 0) && !w.grid->IsCellSelected(10, 2));
        QCOMPARE(copied(), expected(10, 10 + 2 * v, 0, 1));
        // The view paints the part in its window, no more.
        const int top = w.grid->TopRow();
        const int inWindow = std::min(10 + 2 * v, top + w.grid->model()->rowCount() - 1) - std::max(10, top) + 1;
        QCOMPARE(w.grid->selectionModel()->selectedIndexes().size(), 2 * inWindow);

        // Shift+click on a row far from the anchor, after scrolling there.
        w.grid->SetTopRow(0);
        w.Click(5, 1);
        w.grid->SetTopRow(30'000);
        const QRect far = w.grid->CellRect(30'002, 2);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, far.center());
        QCOMPARE(copied(), expected(5, 30'002, 1, 2));
        // Scrolling back shows the block's start still selected.
        w.grid->SetTopRow(0);
        QVERIFY(w.grid->selectionModel()->isSelected(w.grid->model()->index(5, 1)));
        QVERIFY(!w.grid->selectionModel()->isSelected(w.grid->model()->index(4, 1)));

        w.Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.grid->Selection()->Blocks(), std::vector<CellBlock>({{0, 0, BigRows - 1, 2}}));
    }

    // A column dragged elsewhere moves its field, and the rows far down show the fields in
    // their new order.
    void movedColumnShowsItsFieldFarDown()
    {
        GridWindow w(db_->ConnectionString(), Big);
        w.grid->SetCurrentCell(70'000, 0);
        w.grid->horizontalHeader()->moveSection(2, 0);
        QCOMPARE(w.query.Fields(0)->FieldName(), QString("amount"));
        QCOMPARE(TestSupport::Titles(w.grid), QStringList({"amount", "id", "name"}));
        QCOMPARE(Shown(w, 70'000, 0), QString("700010"));
        QCOMPARE(Shown(w, 70'000, 2), Name(70'000));
        QCOMPARE(w.grid->CurrentCell(), w.source.index(70'000, 0));
        for (int column = 0; column < 3; ++column)
            QCOMPARE(w.grid->horizontalHeader()->sectionSize(column), w.grid->ColumnWidthFor(*w.query.Fields(column)));
    }

    // Rows that arrive while a result loads move the row bar's range, nothing else; a reload
    // with the same columns keeps the layout, and one with other columns lays the grid out anew.
    void loadingAndReloadingKeepTheLayout()
    {
        GridWindow w(db_->ConnectionString(), "select * from big where id <= 3 order by id");
        const int v = w.grid->RowsInView();
        w.grid->horizontalHeader()->resizeSection(1, 300);
        QSignalSpy resets(w.grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy resized(w.grid->horizontalHeader(), &QHeaderView::sectionResized);
        QSignalSpy ranges(w.grid->RowScrollBar(), &QScrollBar::rangeChanged);

        w.query.Close();
        w.query.SQLClear();
        w.query.SQLAdd(Big);
        w.query.SetIncremental(true);
        w.query.Open();
        while (w.query.Loading()) {
            QVERIFY(w.grid->model()->rowCount() <= v + 1);
            QApplication::processEvents();
        }
        QCOMPARE(w.RowCount(), BigRows);
        QCOMPARE(w.grid->RowScrollBar()->maximum(), BigRows - v);
        QCOMPARE(ranges.last().at(1).toInt(), BigRows - v);
        QCOMPARE(resets.size(), 0);
        // The widths come from the fields again, as with every new result.
        QCOMPARE(w.grid->horizontalHeader()->sectionSize(1), w.grid->ColumnWidthFor(*w.query.Fields(1)));
        const int sizedForTheResult = int(resized.size());

        w.grid->SetCurrentCell(60'000, 2);
        w.query.Close();
        w.query.SQLClear();
        w.query.SQLAdd("select * from big where id > 50000 order by id");
        w.query.SetIncremental(false);
        w.query.Open();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(resized.size(), sizedForTheResult);
        QCOMPARE(w.grid->TopRow(), 0);
        QCOMPARE(w.grid->CurrentCell(), w.source.index(0, 0));
        QCOMPARE(Shown(w, 0, 1), QString("row 50001"));
        QVERIFY(w.grid->selectionModel()->isSelected(w.grid->currentIndex()));
        QCOMPARE(w.grid->selectionModel()->selectedIndexes().size(), 1);

        w.query.Close();
        w.query.SQLClear();
        w.query.SQLAdd("select * from small order by id");
        w.query.Open();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(TestSupport::Titles(w.grid), QStringList({"id", "title"}));
        QCOMPARE(Shown(w, 2, 1), QString("three"));
    }

    // Assistive technology reads the whole result: counts, titles and any cell, with the
    // children laid out as Qt lays out a table view's; a current cell far down is announced by
    // its place in the result.
    void accessibilityReadsTheWholeResult()
    {
        GridWindow w(db_->ConnectionString(), Big);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.grid);
        QVERIFY(grid && grid->tableInterface());
        QAccessibleTableInterface* table = grid->tableInterface();
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(table->rowCount(), BigRows);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(grid->childCount(), (BigRows + 1) * 4);
        QCOMPARE(table->columnDescription(1), QString("name"));
        QAccessibleInterface* cell = table->cellAt(89'999, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), Name(89'999));
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 89'999);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), QString("name"));
        QCOMPARE(grid->indexOfChild(cell), GridAccessible::ChildIndex(89'999, 1, 3));
        QCOMPARE(grid->child(GridAccessible::ChildIndex(89'999, 1, 3)), cell);
        QVERIFY(cell->state().invisible);

        w.grid->SetCurrentCell(70'000, 2);
        w.Press(Qt::Key_PageDown);
        const int current = 70'000 + w.grid->RowsInView();
        QCOMPARE(grid->focusChild(), table->cellAt(current, 2));
        QVERIFY(table->cellAt(current, 2)->state().selected);
        QVERIFY(!table->cellAt(current, 2)->state().invisible);
    }

    // A cell's toggle, as a screen reader uses it, selects a cell anywhere in the result as the
    // grid selects: one block at a time unless several are allowed, rows where it selects rows,
    // and never lets go of the last selected cell of a grid that selects one block.
    void accessibleToggleSelectsAsTheGrid()
    {
        const TDBGrid::Options common = TDBGrid::dgTitles | TDBGrid::dgIndicator;
        const struct {
            const char* name;
            TDBGrid::Options options;
            int row;
            int column;
            std::vector<CellBlock> selected;
        } cases[] = {
            {"a far cell replaces the block", common, 70'000, 1, {{70'000, 1, 70'000, 1}}},
            {"the only selected cell stays", common, 0, 0, {{0, 0, 0, 0}}},
            {"with several blocks a far cell joins", common | TDBGrid::dgMultiSelect, 70'000, 1,
                {{0, 0, 0, 0}, {70'000, 1, 70'000, 1}}},
            {"with several blocks the selected cell is let go", common | TDBGrid::dgMultiSelect, 0, 0, {}},
            {"rows selected whole", common | TDBGrid::dgRowSelect, 70'000, 1, {{70'000, 0, 70'000, 2}}},
        };
        for (const auto& c : cases) {
            GridWindow w(db_->ConnectionString(), Big);
            w.grid->SetOptions(c.options);
            w.Click(0, 0);
            QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(w.grid)->tableInterface();
            QAccessibleInterface* cell = table->cellAt(c.row, c.column);
            QVERIFY2(cell && cell->actionInterface(), c.name);
            const QString toggle = QAccessibleActionInterface::toggleAction();
            QVERIFY2(cell->actionInterface()->actionNames() == QStringList {toggle}, c.name);
            cell->actionInterface()->doAction(toggle);
            QVERIFY2(Disjoint(w.grid->Selection()->Blocks()) == c.selected, c.name);
            QVERIFY2(cell->state().selected == !c.selected.empty(), c.name);
        }
    }

    // On a result small enough for one screen, the grid answers child for child as Qt's own
    // table view over the same model.
    void accessibilityAnswersAsAQtTableView()
    {
        GridWindow w(db_->ConnectionString(), "select * from small order by id");
        QTableView plain;
        plain.setModel(&w.source);
        plain.show();
        QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(w.grid);
        QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(&plain);
        QCOMPARE(ours->tableInterface()->rowCount(), qts->tableInterface()->rowCount());
        QCOMPARE(ours->tableInterface()->columnCount(), qts->tableInterface()->columnCount());
        QCOMPARE(ours->childCount(), qts->childCount());
        for (int i = 0; i < qts->childCount(); ++i) {
            const QByteArray child = QByteArray::number(i);
            QAccessibleInterface* mine = ours->child(i);
            QAccessibleInterface* theirs = qts->child(i);
            QVERIFY2(mine->role() == theirs->role(), child.constData());
            QVERIFY2(mine->text(QAccessible::Name) == theirs->text(QAccessible::Name), child.constData());
            QVERIFY2(ours->indexOfChild(mine) == i, child.constData());
        }
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column)
                QCOMPARE(ours->tableInterface()->cellAt(row, column)->text(QAccessible::Name),
                    qts->tableInterface()->cellAt(row, column)->text(QAccessible::Name));
        }
    }
};

QTEST_MAIN(TestGridWindow)
#include "tst_gridwindow.moc"
