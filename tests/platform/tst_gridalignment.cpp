#include "support/EditingFixture.h"

#include <QImage>

using namespace EditingTest;

// Numbers stand at the right of their cells and texts at the left, for the numeric types of
// every backend; the titles stay at the left. Read from what the grid paints.
class TestGridAlignment : public QObject {
    Q_OBJECT

    // The first and last pixel column of a cell that holds darker-than-background ink.
    static std::pair<int, int> InkSpan(const QImage& image, const QRect& cell)
    {
        int first = -1;
        int last = -1;
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x - cell.left();
                    last = x - cell.left();
                    break;
                }
        return {first, last};
    }

private slots:
    void numbersStandRightTextsLeft_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<bool>>("numeric");
        const QList<bool> columns = {true, true, true, false, false};
        QTest::newRow("sqlite") << Backend::SQLite
                                << "create table amounts(a integer, b numeric(12,2), c real, d varchar(30), e date)"
                                << columns;
        const QString pg = "create table amounts(a bigint, b numeric(30,2), c double precision, d varchar(30), e date)";
        QTest::newRow("qpsql") << Backend::QPSQL << pg << columns;
        QTest::newRow("odbc") << Backend::ODBC << pg << columns;
    }
    void numbersStandRightTextsLeft()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        QFETCH(QList<bool>, numeric);
        Database db(backend);
        db.Execute("drop table if exists amounts;\n" + table + ";\n"
                   "insert into amounts values (7, 12.5, 0.25, '42', '2024-01-31');\n");
        GridWindow w(db.ConnectionString(), "select * from amounts");
        CheckAlignment(w, numeric);
        if (QTest::currentTestFailed())
            return;
        // A column dragged elsewhere keeps its own alignment, not the one of the place it left.
        w.grid->horizontalHeader()->moveSection(0, 3);
        numeric.move(0, 3);
        CheckAlignment(w, numeric);
    }

    // A column's default width stops at 40 characters of "0", however large a size the
    // driver declares (psqlODBC declares thousands for any text); it is never narrower than
    // its title, and the user can still drag its border wider.
    void defaultWidthsAreCapped_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("characters");
        const QString columns =
            "(a text, b varchar(4000), c varchar(12), a_title_much_wider_than_its_column varchar(2))";
        QTest::newRow("sqlite") << Backend::SQLite << "create table widths" + columns << QList<int>({20, 40, 12, 2});
        QTest::newRow("qpsql") << Backend::QPSQL << "create table widths" + columns << QList<int>({20, 40, 12, 2});
        QTest::newRow("odbc") << Backend::ODBC << "create table widths" + columns << QList<int>({40, 40, 12, 2});
    }
    void defaultWidthsAreCapped()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        QFETCH(QList<int>, characters);
        Database db(backend);
        const QString longText = QString(5000, u'7');
        db.Execute(QString("drop table if exists widths;\n%1;\ninsert into widths values ('%2', '1', 'x', 'y');\n")
                       .arg(table, longText));
        GridWindow w(db.ConnectionString(), "select * from widths");
        QHeaderView* header = w.grid->horizontalHeader();
        const int zero = w.grid->fontMetrics().horizontalAdvance(u'0');
        QList<int> shown;
        for (int column = 0; column < characters.size(); ++column)
            shown << w.grid->ColumnField(column)->DisplayWidth();
        QCOMPARE(shown, characters);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(header->sectionSize(column), characters[column] * zero + 4);
        const int title = header->fontMetrics().horizontalAdvance("a_title_much_wider_than_its_column");
        QVERIFY2(header->sectionSize(3) > title,
            qPrintable(QString("%1 px for a title of %2 px").arg(header->sectionSize(3)).arg(title)));

        // Dragging the border of the capped column to the right widens it by as much.
        const int before = header->sectionSize(1);
        const int edge = header->sectionViewportPosition(1) + before - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
        QCOMPARE(header->sectionSize(1), before + 60);
    }

private:
    static void CheckAlignment(GridWindow& w, const QList<bool>& numeric)
    {
        // No current cell: its frame and editor would cover the ink.
        w.grid->clearSelection();
        w.grid->setCurrentIndex({});
        const QImage shot = w.grid->viewport()->grab().toImage();
        const QImage titles = w.grid->horizontalHeader()->grab().toImage();
        for (int column = 0; column < numeric.size(); ++column) {
            const QRect cell = w.grid->CellRect(0, column);
            const auto [first, last] = InkSpan(shot, cell);
            QVERIFY2(first >= 0, qPrintable(QString("column %1 shows nothing").arg(column)));
            if (numeric[column])
                QVERIFY2(first > cell.width() / 2 && last >= cell.width() - 8,
                         qPrintable(QString("column %1 at %2..%3 of %4").arg(column).arg(first).arg(last).arg(cell.width())));
            else
                QVERIFY2(first <= 6, qPrintable(QString("column %1 starts at %2").arg(column).arg(first)));
            const QHeaderView* header = w.grid->horizontalHeader();
            const QRect title(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
            QVERIFY2(InkSpan(titles, title).first <= 8, qPrintable(QString("title %1 is not at the left").arg(column)));
        }
    }
};

QTEST_MAIN(TestGridAlignment)
#include "tst_gridalignment.moc"
