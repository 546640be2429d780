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

private:
    static void CheckAlignment(GridWindow& w, const QList<bool>& numeric)
    {
        // No current cell: its frame and editor would cover the ink.
        w.grid->clearSelection();
        w.grid->setCurrentIndex({});
        const QImage shot = w.grid->viewport()->grab().toImage();
        const QImage titles = w.grid->horizontalHeader()->grab().toImage();
        for (int column = 0; column < numeric.size(); ++column) {
            const QRect cell = w.grid->visualRect(w.grid->model()->index(0, column));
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
