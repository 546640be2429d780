#include "support/EditingFixture.h"

#include "platform/widgets/SelectionCopy.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>

using namespace EditingTest;

// Ctrl+C in a grid: a block of cells, made with Shift and the arrows, Shift+click, the column
// titles or Ctrl+A, goes to the clipboard as tab-separated text with a title line, as
// spreadsheets paste it; a single cell as its value alone. On a SQLite file.
class TestGridCopy : public QObject {
    Q_OBJECT

    static const QString Notes;
    std::unique_ptr<Database> db_;

    static QString LongNote() { return QString(5000, u'w'); }

    // How a test makes its selection in the grid.
    enum class Gesture { ShiftArrows, ShiftClick, Title, ShiftTitle, SelectAll, OneCell, Nothing };

    static void ClickTitle(GridWindow& w, int column, Qt::KeyboardModifiers modifiers = {})
    {
        const QHeaderView* header = w.grid->horizontalHeader();
        const QPoint at(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    static void ShiftClick(GridWindow& w, int row, int column)
    {
        const QRect cell = w.grid->CellRect(row, column);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    }

    static void Select(GridWindow& w, Gesture gesture)
    {
        switch (gesture) {
        case Gesture::ShiftArrows:
            w.Click(1, 1);
            w.Press(Qt::Key_Down, Qt::ShiftModifier);
            w.Press(Qt::Key_Right, Qt::ShiftModifier);
            break;
        case Gesture::ShiftClick:
            w.Click(0, 2);
            ShiftClick(w, 2, 1);
            break;
        case Gesture::Title: ClickTitle(w, 3); break;
        case Gesture::ShiftTitle:
            ClickTitle(w, 2);
            ClickTitle(w, 1, Qt::ShiftModifier);
            break;
        case Gesture::SelectAll: w.Press(Qt::Key_A, Qt::ControlModifier); break;
        case Gesture::OneCell: w.Click(3, 2); break;
        case Gesture::Nothing: break;
        }
    }

    static QString Copied(GridWindow& w)
    {
        QGuiApplication::clipboard()->setText("before");
        w.Press(Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

private slots:
    void init()
    {
        db_ = std::make_unique<Database>(Backend::SQLite);
        db_->Execute(Notes);
    }
    void cleanup() { db_.reset(); }

    // Values come whole and exact (a long text uncut, a NULL as nothing), a value holding a
    // tab, a line break or a quote in quotes with its quotes doubled; titles first.
    void copiesTheSelection_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("text");
        QTest::newRow("Shift+Down, Shift+Right") << Gesture::ShiftArrows
                                                 << "t_name\tt_note\n"
                                                    "Резервный\t\n"
                                                    "quote\t\"say \"\"hi\"\"\"\n";
        QTest::newRow("Shift+click up and left") << Gesture::ShiftClick
                                                 << "t_name\tt_note\n"
                                                    "Основной\t\"tab\there\"\n"
                                                    "Резервный\t\n"
                                                    "quote\t\"say \"\"hi\"\"\"\n";
        QTest::newRow("column title") << Gesture::Title << "t_rest\n100.5\n\n-7\n0.25\n";
        QTest::newRow("Shift+click on a second title")
            << Gesture::ShiftTitle
            << "t_name\tt_note\nОсновной\t\"tab\there\"\nРезервный\t\nquote\t\"say \"\"hi\"\"\"\nlong\t" + LongNote()
                + "\n";
        QTest::newRow("Ctrl+A") << Gesture::SelectAll
                                << "t_id\tt_name\tt_note\tt_rest\n"
                                   "1\tОсновной\t\"tab\there\"\t100.5\n"
                                   "2\tРезервный\t\t\n"
                                   "3\tquote\t\"say \"\"hi\"\"\"\t-7\n"
                                   "4\tlong\t"
                + LongNote() + "\t0.25\n";
        QTest::newRow("one cell, whole") << Gesture::OneCell << LongNote();
        QTest::newRow("nothing chosen: the current cell") << Gesture::Nothing << "1";
    }
    void copiesTheSelection()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QString, text);
        GridWindow w(db_->ConnectionString(), "select * from copy_note order by t_id");
        Select(w, gesture);
        QCOMPARE(Copied(w), text);
    }

    // The title line and the values follow a column dragged elsewhere.
    void movedColumnsCopyInTheirNewOrder()
    {
        GridWindow w(
            db_->ConnectionString(), "select t_id, t_name, t_rest from copy_note where t_id < 3 order by t_id");
        w.grid->horizontalHeader()->moveSection(0, 2);
        QCOMPARE(w.grid->ColumnField(2)->FieldName(), QString("t_id"));
        w.Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Copied(w), QString("t_name\tt_rest\tt_id\nОсновной\t100.5\t1\nРезервный\t\t2\n"));
    }

    // Any view's columns come in the order its header shows them, not the model's.
    void columnsComeInTheHeadersOrder()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"a", "b", "c"});
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                model.setItem(row, column, new QStandardItem(QString("%1%2").arg(QChar(u'a' + column)).arg(row)));
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->moveSection(2, 0);
        view.setSelectionMode(QAbstractItemView::ContiguousSelection);
        view.selectAll();
        QCOMPARE(SelectionCopy::Text(view), QString("c\ta\tb\nc0\ta0\tb0\nc1\ta1\tb1\n"));

        // Cells picked apart copy the rows and columns they reach, the cells between as nothing.
        view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        view.selectionModel()->select(model.index(1, 2), QItemSelectionModel::Select);
        QCOMPARE(SelectionCopy::Text(view), QString("c\ta\n\ta0\nc1\t\n"));
    }

    // Selecting leaves the rest of the grid as it was: the key-down hook sees Ctrl+C before
    // the copy; a title click keeps the current row, which the table list's commands read;
    // a click inside a block picks a cell instead of opening an editor, and a click on the
    // current cell still edits it; the indicator marks the current row only.
    void selectingKeepsTheGridsWays()
    {
        GridWindow w(db_->ConnectionString(), "select * from copy_note order by t_id");
        QString clipboardSeenByHook;
        QList<quint16> keys;
        w.grid->OnKeyDown = [&](quint16& key, Qt::KeyboardModifiers) {
            keys << key;
            clipboardSeenByHook = QGuiApplication::clipboard()->text();
        };
        w.Click(2, 1);
        ClickTitle(w, 3);
        QCOMPARE(w.query.RecNo(), 3);
        QCOMPARE(w.grid->SelectedIndex(), 3);
        QCOMPARE(w.Indicator(2), TDataSource::BrowseMark);
        QCOMPARE(w.Indicator(0), QString());
        QCOMPARE(Copied(w), QString("t_rest\n100.5\n\n-7\n0.25\n"));
        QCOMPARE(keys.last(), quint16('C'));
        QCOMPARE(clipboardSeenByHook, QString("before"));

        w.Click(0, 3);
        QCOMPARE(w.query.RecNo(), 1);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!w.grid->isPersistentEditorOpen(w.grid->currentIndex()));
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(w.grid->selectionModel()->selectedIndexes(), QModelIndexList({w.grid->currentIndex()}));
        w.Click(0, 3);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QString("100.5"));
    }

    // A cell inside a block, toggled as assistive technology toggles it, goes out of the
    // block alone: the rest stays selected around it, on every side, and copies with the
    // cell left empty.
    void cellTakenOutOfABlockLeavesTheRest_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        const QString title = "t_id\tt_name\n";
        QTest::newRow("top row") << 0 << 1 << title + "1\t\n2\tРезервный\n3\tquote\n4\tlong\n";
        QTest::newRow("inside, rows above and below")
            << 1 << 0 << title + "1\tОсновной\n\tРезервный\n3\tquote\n4\tlong\n";
        QTest::newRow("inside, the row's left cell stays")
            << 2 << 1 << title + "1\tОсновной\n2\tРезервный\n3\t\n4\tlong\n";
        QTest::newRow("bottom row") << 3 << 0 << title + "1\tОсновной\n2\tРезервный\n3\tquote\n\tlong\n";
    }
    void cellTakenOutOfABlockLeavesTheRest()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        GridWindow w(db_->ConnectionString(), "select * from copy_note order by t_id");
        w.grid->SetOptions(TDBGrid::dgTitles | TDBGrid::dgIndicator | TDBGrid::dgMultiSelect);
        w.Click(0, 0);
        ShiftClick(w, 3, 1);
        QAccessibleInterface* cell =
            QAccessible::queryAccessibleInterface(w.grid)->tableInterface()->cellAt(row, column);
        QVERIFY(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!w.grid->selectionModel()->isSelected(w.grid->model()->index(row, column)));
        QCOMPARE(Copied(w), text);
    }

    // A whole column of 100,000 rows is selected and copied without a noticeable wait.
    void largeColumnCopiesQuickly()
    {
        db_->Execute("with recursive n(i) as (select 10 union all select i + 1 from n where i < 100009)\n"
                     "insert into copy_note select i, 'row ' || i, null, i from n;\n");
        GridWindow w(db_->ConnectionString(), "select * from copy_note order by t_id");
        QCOMPARE(w.RowCount(), 100004);
        QElapsedTimer elapsed;
        elapsed.start();
        ClickTitle(w, 1);
        w.grid->viewport()->repaint();
        const QString text = Copied(w);
        // Some ten times what the work takes here, on a busy machine; a search of the selected
        // indexes for every cell, or a per-index pass of Qt's own, takes many seconds.
        constexpr qint64 NoticeableMs = 1000;
        QVERIFY2(elapsed.elapsed() < NoticeableMs, qPrintable(QString::number(elapsed.elapsed()) + " ms"));
        QCOMPARE(text.count(u'\n'), 100005);
        QVERIFY(text.endsWith("row 100009\n"));
    }

    // A field of tab-separated text as spreadsheets read it.
    void fieldQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "40702810000000000001"
                               << "40702810000000000001";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks kept") << "  padded  "
                                     << "  padded  ";
        QTest::newRow("tab") << "a\tb"
                             << "\"a\tb\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("quote inside") << "say \"hi\""
                                      << "\"say \"\"hi\"\"\"";
        QTest::newRow("quote first") << "\"x"
                                     << "\"\"\"x\"";
    }
    void fieldQuoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(SelectionCopy::Field(value), field);
    }
};

const QString TestGridCopy::Notes = QStringLiteral(R"(
create table copy_note(t_id integer primary key, t_name varchar(20), t_note text, t_rest numeric(10,2));
insert into copy_note values (1, 'Основной', 'tab	here', 100.5);
insert into copy_note values (2, 'Резервный', null, null);
insert into copy_note values (3, 'quote', 'say "hi"', -7);
insert into copy_note values (4, 'long', replace(hex(zeroblob(2500)), '0', 'w'), 0.25);
)");

QTEST_MAIN(TestGridCopy)
#include "tst_gridcopy.moc"
