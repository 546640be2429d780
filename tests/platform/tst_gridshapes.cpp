#include "support/EditingFixture.h"

#include "platform/widgets/GridAccessible.h"

#include <QAccessible>

using namespace EditingTest;

// One grid given results of other shapes in turn, as F5 gives it one table after another:
// what assistive technology reads of a cell is that cell of the result shown now, whatever
// it read of the results before.
class TestGridShapes : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> db_;

    static void Show(GridWindow& w, const QString& sql)
    {
        w.query.Close();
        w.query.SQLClear();
        w.query.SQLAdd(sql);
        w.query.Open();
        while (w.query.Loading())
            QApplication::processEvents();
        // A new shape reaches the views once they next paint.
        QApplication::processEvents();
    }

    // Every cell and title read through the accessible table equals the grid's own.
    static void CompareEveryCell(GridWindow& w, const char* step)
    {
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.grid);
        QAccessibleTableInterface* table = grid->tableInterface();
        const int columns = w.source.columnCount();
        QVERIFY2(table->columnCount() == columns, step);
        QVERIFY2(table->rowCount() == w.RowCount(), step);
        for (int column = 0; column < columns; ++column) {
            const QString title = w.source.headerData(column, Qt::Horizontal).toString();
            QVERIFY2(table->columnDescription(column) == title, step);
            QAccessibleInterface* header = grid->child(column + 1);
            QVERIFY2(header && header->text(QAccessible::Name) == title, step);
            for (int row = 0; row < w.RowCount(); ++row) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                QVERIFY2(cell, step);
                QVERIFY2(cell->text(QAccessible::Name) == w.Cell(row, column), step);
                QVERIFY2(cell->tableCellInterface()->rowIndex() == row, step);
                QVERIFY2(cell->tableCellInterface()->columnIndex() == column, step);
                QVERIFY2(grid->indexOfChild(cell) == GridAccessible::ChildIndex(row, column, columns), step);
            }
        }
    }

private slots:
    void init()
    {
        db_ = std::make_unique<Database>(Backend::SQLite);
        db_->Execute("create table wide(c1 text, c2 text, c3 text, c4 text, c5 text, c6 text, c7 text, c8 text);\n"
                     "insert into wide values ('a1', 'a2', 'a3', 'a4', 'a5', 'a6', 'a7', 'a8'),"
                     " ('b1', 'b2', 'b3', 'b4', 'b5', 'b6', 'b7', 'b8');\n"
                     "create table narrow(n1 text, n2 text, n3 text, n4 text, n5 text);\n"
                     "insert into narrow values ('x1', 'x2', 'x3', 'x4', 'x5'), ('y1', 'y2', 'y3', 'y4', 'y5'),"
                     " ('z1', 'z2', 'z3', 'z4', 'z5');\n"
                     "create table single(only_one text);\n"
                     "insert into single values ('s');\n");
    }
    void cleanup() { db_.reset(); }

    void accessibleCellsFollowEachNewShape()
    {
        GridWindow w(db_->ConnectionString(), "select * from wide");
        CompareEveryCell(w, "8 columns");
        Show(w, "select * from narrow");
        CompareEveryCell(w, "8 columns, then 5");
        Show(w, "select * from single");
        CompareEveryCell(w, "then 1");
        Show(w, "select * from wide");
        CompareEveryCell(w, "then 8 again");
    }
};

QTEST_MAIN(TestGridShapes)
#include "tst_gridshapes.moc"
