/*
 * Checks the main form from its first show to its closing: opening a database, failed opens,
 * resizing, splitter drags and the Tab order. One SQLite database is made before the tests and
 * shared by them, while each test builds its own MainWindowFixture, so the state of a form does
 * not carry over. Tests that expect an error set up an ErrorBoxCapture first and then compare the
 * texts it collected.
 */
#include "app/TMainForm.h"
#include "connection/TFSelCon.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRubberBand>
#include <QSplitter>
#include <QTest>
#include <QWindow>

using TestSupport::Column;
using TestSupport::MainWindowFixture;

class TestMainForm : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Set by initTestCase, which Qt Test runs before the first test; the tests only read it.
    QString database_;

private slots:
    void initTestCase()
    {
        database_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

    void firstShowTakesTheDialogValues()
    {
        MainWindowFixture window(database_, "analyst", "secret");
        TMainForm& f = window.Form();
        QCOMPARE(f.ConTns, database_);
        QCOMPARE(f.ConUser, QString("analyst"));
        QCOMPARE(f.ConPas, QString("secret"));
        // The first show takes the values over but opens nothing, so the grids below have no rows.
        QCOMPARE(f.Opened, 0);
        QCOMPARE(f.ConFileName, QString("ConFile"));
        QCOMPARE(f.windowTitle(), QString("Просмотр словаря Нолвин"));
        for (TDBGrid* grid : {f.DBGrid1, f.DBGrid2, f.DBGrid3, f.DBGrid4})
            QCOMPARE(grid->DataSource()->rowCount(), 0);
    }

    void openShowsTheTableListSortedByName()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(f.Opened, 1);
        QCOMPARE(Column(f.DBGrid1, 0), QStringList({"acc_account", "cl_client", "deal"}));
        // The numbers come as 2, 1, 3, which shows that the rows are sorted by name and not by
        // number.
        QCOMPARE(Column(f.DBGrid1, 2), QStringList({"2", "1", "3"}));
        QHeaderView* header = f.DBGrid1->horizontalHeader();
        const QStringList titles = {"Наименование", "Описание", "Номер"};
        const int widths[] = {20, 45, 5};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.DBGrid1->DataSource()->headerData(i, Qt::Horizontal).toString(), titles[i]);
            QCOMPARE(f.DBGrid1->ColumnField(i)->DisplayWidth(), widths[i]);
            // The expected pixels come from the grid's own rule, so the check holds for whatever
            // font is in use.
            QCOMPARE(header->sectionSize(i), f.DBGrid1->ColumnWidthFor(*f.DBGrid1->ColumnField(i)));
        }
        // The number column is narrower by its width than by its title: the title wins.
        QVERIFY(header->sectionSize(2) > 5 * f.DBGrid1->fontMetrics().horizontalAdvance(u'0') + 4);
        QCOMPARE(f.ADOQuery1->RecNo(), 1);
        // Opening fills only the table list: the other three queries stay closed and without SQL,
        // but already share its connection string.
        for (TADOQuery* q : {f.ADOQuery2, f.ADOQuery3, f.ADOQuery4}) {
            QVERIFY(!q->Active());
            QVERIFY(q->SQL().isEmpty());
            QCOMPARE(q->ConnectionString(), f.ADOQuery1->ConnectionString());
        }
    }

    void secondOpenStartsOver()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        // Leaves the first row, so that only the second open can bring the current row back to it.
        f.ADOQuery1->SetRecNo(3);
        window.Open();
        QCOMPARE(f.Opened, 1);
        QCOMPARE(f.ADOQuery1->RecNo(), 1);
        // Three rows and not six: the new result replaces the old one.
        QCOMPARE(f.DBGrid1->DataSource()->rowCount(), 3);
        // RecNo counts from 1 and the cell's row from 0, so both checks mean the first row.
        QCOMPARE(f.DBGrid1->CurrentCell().row(), 0);
    }

    void failedOpenAfterACompletedOneKeepsOpened()
    {
        // Declared before the window, so it is destroyed after it and still captures while the
        // window goes down.
        TestSupport::ErrorBoxCapture box;
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        QCOMPARE(f.Opened, 1);
        FSelCon->tns->setEditText(dir_.filePath("missing.db"));
        window.Open();
        // Opened tells that an open has once completed, not that the last one did: it stays 1
        // although the grids are empty.
        QCOMPARE(f.Opened, 1);
        QCOMPARE(box.Texts().size(), 1);
        QVERIFY2(box.Texts()[0].contains("missing.db"), qPrintable(box.Texts()[0]));
        // SQLite by default creates a file that is not there, so a mistyped name could leave an
        // empty database behind.
        QVERIFY(!QFile::exists(dir_.filePath("missing.db")));
        for (TDBGrid* grid : {f.DBGrid1, f.DBGrid2, f.DBGrid3, f.DBGrid4})
            QCOMPARE(grid->DataSource()->rowCount(), 0);
        // Still a single line after two attempts: the statement has not piled up.
        QCOMPARE(f.ADOQuery1->SQL().size(), 1);
    }

    void failedFirstOpenLeavesOpenedAtZero()
    {
        TestSupport::ErrorBoxCapture box;
        // A valid database without the expected table, so here the query fails rather than the
        // connection.
        const QString empty = TestSupport::CreateSqliteDatabase(dir_, "create table other(x);", "empty.db");
        MainWindowFixture window(empty);
        window.Open();
        QCOMPARE(window.Form().Opened, 0);
        QCOMPARE(box.Texts(), QStringList("no such table: fmt_names."));
    }

    void layoutGrowsOnlyTheRightSideAndTheContentGrid()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        f.resize(900, 600);
        // Lets the event loop deliver the resize, so that the layouts have settled before the
        // sizes are read.
        QTest::qWait(20);
        const int listWidth = f.DBGrid1->width();
        const int fieldsHeight = f.DBGrid2->height();
        const int keysHeight = f.DBGrid3->height();
        const int contentHeight = f.DBGrid4->height();
        const int rightWidth = f.Panel2->width();
        f.resize(1100, 800);
        QTest::qWait(20);
        QCOMPARE(f.DBGrid1->width(), listWidth);
        QCOMPARE(f.DBGrid2->height(), fieldsHeight);
        QCOMPARE(f.DBGrid3->height(), keysHeight);
        // The window grew by 200 pixels each way: all of the height goes to DBGrid4 and all of the
        // width to Panel2.
        QCOMPARE(f.DBGrid4->height(), contentHeight + 200);
        QCOMPARE(f.Panel2->width(), rightWidth + 200);
        QCOMPARE(listWidth, 440);
        QCOMPARE(fieldsHeight, 216);
        QCOMPARE(keysHeight, 154);
        QCOMPARE(f.LPole->text(), QString("Поля таблицы: "));
        QCOMPARE(f.LKey->text(), QString("Ключи таблицы: "));
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: "));
    }

    void splitterCollapsesTheTableListAndOpensItAgain()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        QSplitter* s = f.Splitter1;
        // Drags the handle to a position given in the splitter's coordinates. Mouse positions are
        // relative to the handle, so its x is subtracted: from x = 440, a target of 15 moves the
        // pointer by -425. The handle stays in place until the release, so the same offset serves
        // for both the move and the release.
        auto drag = [s](int to) {
            QSplitterHandle* handle = s->handle(1);
            const QPoint grip(1, handle->height() / 2);
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            QTest::mouseMove(handle, grip + QPoint(to - handle->x(), 0));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(to - handle->x(), 0));
        };
        // 15 is below the list's minimum width of 20, so the pane collapses to 0 instead of
        // stopping at its minimum.
        drag(15);
        QCOMPARE(s->sizes().at(0), 0);
        drag(300);
        QVERIFY(qAbs(s->sizes().at(0) - 300) <= 3);
        QCOMPARE(f.DBGrid2->minimumHeight(), 30);
        QCOMPARE(f.DBGrid1->minimumWidth(), 20);
    }

    // Esc while a splitter is dragged ends the drag with the panes as they were; it does not
    // reach the grid, whose cell being typed in keeps its text. Input goes through the window.
    void escapeCancelsASplitterDrag_data()
    {
        QTest::addColumn<QString>("splitter");
        QTest::addColumn<QPoint>("by");
        // Each offset has one component of 0, along the axis in which its splitter does not move;
        // the size check at the end of the test relies on this.
        QTest::newRow("Splitter1") << "Splitter1" << QPoint(-150, 0);
        QTest::newRow("Splitter2") << "Splitter2" << QPoint(0, 100);
        QTest::newRow("Splitter3") << "Splitter3" << QPoint(0, -60);
    }
    void escapeCancelsASplitterDrag()
    {
        QFETCH(QString, splitter);
        QFETCH(QPoint, by);
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        window.Open();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QWindow* input = f.windowHandle();
        f.DBGrid1->setFocus();
        QTest::keyClick(input, 'x');
        // A QPointer turns null when the grid deletes the editor, so the last check can still ask
        // about it.
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor && f.DBGrid1->isAncestorOf(editor));

        auto* s = f.findChild<QSplitter*>(splitter);
        const QList<int> before = s->sizes();
        QSplitterHandle* handle = s->handle(1);
        const QPoint grip = handle->mapTo(&f, handle->rect().center());
        // The splitter's drag line is a rubber band among its children, so a visible one means
        // that a drag is being shown.
        auto dragLineShown = [s] {
            const QList<QRubberBand*> lines = s->findChildren<QRubberBand*>();
            return std::any_of(lines.begin(), lines.end(), [](QRubberBand* r) { return r->isVisible(); });
        };
        // Events given to the window are routed by Qt, so Esc goes to whichever widget has grabbed
        // the keyboard. Sent straight to a widget, it would bypass the very thing tested here.
        QTest::mousePress(input, Qt::LeftButton, {}, grip);
        QTest::mouseMove(input, grip + by);
        QVERIFY(dragLineShown());
        QTest::keyClick(input, Qt::Key_Escape);
        QVERIFY(!dragLineShown());
        // The mouse goes on after Esc, for Splitter1 to -225 from the grip, and neither this move
        // nor the release may change the panes.
        QTest::mouseMove(input, grip + by + by / 2);
        QTest::mouseRelease(input, Qt::LeftButton, {}, grip + by + by / 2);
        QCOMPARE(s->sizes(), before);
        QCOMPARE(editor->text(), QString("x"));

        // The next drag, without Esc, moves the splitter; the keyboard is the grid's again.
        QTest::mousePress(input, Qt::LeftButton, {}, grip);
        QTest::mouseMove(input, grip + by);
        QTest::mouseRelease(input, Qt::LeftButton, {}, grip + by);
        // With one component 0, the sum is the distance along the splitter: for Splitter3 the
        // first pane becomes 60 pixels smaller.
        QVERIFY(qAbs(s->sizes().at(0) - (before.at(0) + by.x() + by.y())) <= 1);
        editor->setFocus();
        QTest::keyClick(input, Qt::Key_Escape);
        // Esc may hide the editor or delete it; either way the edit has ended.
        QVERIFY(!editor || !editor->isVisible());
    }

    void tabCyclesThroughTheFourGrids()
    {
        MainWindowFixture window(database_);
        TMainForm& f = window.Form();
        f.activateWindow();
        f.DBGrid1->setFocus();
        // The list ends with DBGrid1, where the focus starts, so the fourth Tab shows that the
        // cycle closes.
        const QList<QWidget*> order = {f.DBGrid2, f.DBGrid3, f.DBGrid4, f.DBGrid1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Going back from the first grid has to wrap round to the last.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.DBGrid4);
    }

    void closeEndsTheWindow()
    {
        MainWindowFixture window(database_);
        window.Form().Close2->trigger();
        // The form outlives its closing, so it can still be asked whether it is visible.
        QVERIFY(!window.Form().isVisible());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
