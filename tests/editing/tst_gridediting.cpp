#include "support/EditingFixture.h"

#include "app/TMainForm.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VirtualKeys.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWindow>

using namespace EditingTest;

// How the grid edits with the keyboard, and when the query ends an edit; on a SQLite file.
class TestGridEditing : public QObject {
    Q_OBJECT

    static const QString Accounts;

    std::unique_ptr<Database> db_;

private slots:
    void init()
    {
        db_ = std::make_unique<Database>(Backend::SQLite);
        db_->Execute(Accounts);
    }

    void cleanup() { db_.reset(); }

    // Esc once undoes the cell being typed in, again the whole row; the indicator follows.
    void escapeUndoesTheCellThenTheRow()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QCOMPARE(w.Indicator(0), TDataSource::BrowseMark);
        QCOMPARE(w.Indicator(1), QString());

        w.Click(0, 1);
        w.Type("first");
        w.Click(0, 2);
        w.Type("second");
        QCOMPARE(w.Indicator(0), TDataSource::EditMark);
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.Cell(0, 1), QString("first"));
        QCOMPARE(w.Cell(0, 2), QString("100.5"));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.Cell(0, 1), QString("Основной"));
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Indicator(0), TDataSource::BrowseMark);

        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select t_name, t_rest from edit_account where t_id = 1"), Rows({{"Основной", "100.5"}}));
    }

    // A new row left as it was is dropped when another control takes the focus; one that
    // was typed into stays until it is saved.
    void untouchedInsertedRowIsDroppedOnLeavingTheGrid()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        w.Click(1, 1);
        w.Press(Qt::Key_Insert);
        QCOMPARE(w.RowCount(), 3);
        QCOMPARE(w.Indicator(1), TDataSource::InsertMark);
        w.elsewhere->setFocus();
        QCOMPARE(w.RowCount(), 2);
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Cell(1, 1), QString("Резервный"));
        QCOMPARE(w.query.RecNo(), 2);

        w.grid->setFocus();
        w.Press(Qt::Key_Insert);
        w.Click(1, 0);
        w.Type("9");
        w.elsewhere->setFocus();
        QCOMPARE(w.RowCount(), 3);
        QCOMPARE(w.query.State(), TDataSetState::dsInsert);
        w.grid->setFocus();
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select t_id, t_name from edit_account order by t_id"),
                 Rows({{"1", "Основной"}, {"2", "Резервный"}, {"9", "<null>"}}));
    }

    // Moving down from a new row that was left as it was drops it and lands on the row below.
    void leavingAnUntouchedInsertedRowDropsIt()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        w.Press(Qt::Key_Insert);
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.RowCount(), 2);
        QCOMPARE(w.query.RecNo(), 1);
        QCOMPARE(w.CurrentRow(), 0);
        QCOMPARE(w.Cell(0, 1), QString("Основной"));
    }

    // With no row below to move to, Down on the last row saves it: the only way to keep a
    // first row typed into an empty table without leaving the grid.
    void downOnTheLastRowSavesIt()
    {
        TestSupport::ErrorBoxCapture box;
        db_->Execute("delete from edit_account;\n");
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QCOMPARE(w.RowCount(), 0);
        w.Press(Qt::Key_Insert);
        QCOMPARE(w.RowCount(), 1);
        QCOMPARE(w.Indicator(0), TDataSource::InsertMark);
        w.Type("7");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Indicator(0), TDataSource::BrowseMark);
        QCOMPARE(db_->Read("select t_id, t_name from edit_account"), Rows({{"7", "<null>"}}));
    }

    // The key-down hook sees every key typed in the cell editor once, before the grid, and
    // takes nothing away from the edit.
    void keyDownHookSeesEditorKeysOnce()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QList<quint16> keys;
        w.grid->OnKeyDown = [&keys](quint16& key, Qt::KeyboardModifiers) { keys << key; };
        w.Click(0, 1);
        w.Type("ab");
        w.Press(Qt::Key_F4);
        w.Press(Qt::Key_Return);
        QCOMPARE(keys, QList<quint16>({'A', 'B', VirtualKeys::F4, VirtualKeys::Return}));
        QTRY_COMPARE(w.Cell(0, 1), QString("ab"));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
    }

    // Tab leaves the grid from the cell editor too, keeping what was typed.
    void tabFromTheEditorLeavesTheGrid()
    {
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        w.Click(0, 1);
        w.Type("kept");
        w.Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.elsewhere);
        QCOMPARE(w.Cell(0, 1), QString("kept"));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
    }

    // Every way of leaving the row ends its edit: a change is saved, an edit that changed
    // nothing is cancelled without a word to the database (so a row that vanished meanwhile
    // is no error), and a save that fails stops the move.
    void leavingTheRowEndsTheEdit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");      // empty: the edit changes nothing
        QTest::addColumn<bool>("rowVanished");
        QTest::addColumn<QString>("stored");     // t_name of row 2 afterwards; empty: the row is gone
        QTest::addColumn<bool>("fails");
        for (const char* how : {"next", "first", "find first", "record number", "close"}) {
            QTest::addRow("%s saves a change", how) << how << "changed" << false << "changed" << false;
            QTest::addRow("%s cancels an unchanged edit", how) << how << "" << true << "" << false;
            QTest::addRow("%s stops when the save fails", how) << how << "changed" << true << "" << true;
        }
    }
    void leavingTheRowEndsTheEdit()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(bool, rowVanished);
        QFETCH(QString, stored);
        QFETCH(bool, fails);
        TADOQuery query("ADOQuery2");
        query.SetConnectionString(db_->ConnectionString());
        query.SQLAdd("select * from edit_account order by t_id");
        query.Open();
        query.SetRecNo(2);
        query.Edit();
        if (!typed.isEmpty())
            query.FieldByName("t_name")->SetAsString(typed);
        if (rowVanished)
            db_->Execute("delete from edit_account where t_id = 2;\n");

        const std::map<QString, std::function<void()>> leave = {
            {"next", [&] { query.Next(); }},
            {"first", [&] { query.First(); }},
            {"find first", [&] { query.FindFirst(); }},
            {"record number", [&] { query.SetRecNo(1); }},
            {"close", [&] { query.Close(); }},
        };
        QString error;
        try {
            leave.at(how)();
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        QCOMPARE(error.isEmpty(), !fails);
        const Rows row2 = db_->Read("select t_name from edit_account where t_id = 2");
        QCOMPARE(row2, stored.isEmpty() ? Rows() : Rows({{stored}}));
        if (fails) {
            QVERIFY(query.Active());
            QCOMPARE(query.State(), TDataSetState::dsEdit);
            QCOMPARE(query.RecNo(), 2);
            QCOMPARE(query.FieldByName("t_name")->AsString(), typed);
        } else {
            QVERIFY(query.State() != TDataSetState::dsEdit);
        }
    }

    // The post-error event decides: abort drops the error silently and keeps the edit; retry
    // tries again, here after the other change is undone.
    void postErrorEventDecides()
    {
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QStringList seen;
        TDataAction answer = TDataAction::daAbort;
        w.query.OnPostError = [&](TADOQuery* dataSet, const EDatabaseError& e, TDataAction& action) {
            QCOMPARE(dataSet, &w.query);
            QCOMPARE(action, TDataAction::daFail);
            seen << e.Message();
            if (answer == TDataAction::daRetry)
                db_->Execute("update edit_account set t_name = 'Основной' where t_id = 1;\n");
            action = answer;
        };
        db_->Execute("update edit_account set t_name = 'Другой' where t_id = 1;\n");
        w.Click(0, 1);
        w.Type("x");
        w.Press(Qt::Key_Down);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);

        answer = TDataAction::daRetry;
        w.Press(Qt::Key_Down);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select t_name from edit_account where t_id = 1"), Rows({{"x"}}));
    }

    // Starting an edit that the query refuses goes through the edit-error event, whose
    // default is to let the error go on.
    void editErrorEventSeesARefusedEdit()
    {
        TADOQuery query("ADOQuery2");
        query.SetConnectionString(db_->ConnectionString());
        query.SQLAdd("select count(*) n from edit_account");
        query.Open();
        QStringList seen;
        TDataAction answer = TDataAction::daFail;
        query.OnEditError = [&](TADOQuery*, const EDatabaseError& e, TDataAction& action) {
            seen << e.Message();
            action = answer;
        };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Edit());
        QCOMPARE(seen, QStringList("ADOQuery2: Cannot modify a read-only dataset"));
        answer = TDataAction::daAbort;
        QVERIFY_THROWS_EXCEPTION(EAbort, query.Edit());
        QCOMPARE(query.State(), TDataSetState::dsBrowse);
    }

    // End to end in the real window: F5 shows a table, a changed cell is in the file once
    // the row is left, and a refused row reaches the error box (the content query's post-error
    // handler leaves the error to go on).
    void contentGridEditsTheTable()
    {
        TestSupport::ErrorBoxCapture box;
        QTemporaryDir dir;
        const QString path = TestSupport::CreateSqliteDatabase(dir, TestSupport::DictionaryFixtureSql() + Accounts + R"(
insert into fmt_names values (9, 'edit_account', 'Счета для правки');
create trigger edit_account_frozen before update on edit_account when new.t_name = 'frozen'
begin select raise(abort, 'the account is frozen'); end;
)");
        TestSupport::MainWindowFixture window(path);
        TMainForm& f = window.Form();
        window.Open();
        TestSupport::SelectTable(f, "edit_account");
        TestSupport::PressKey(f, Qt::Key_F5);
        QCOMPARE(f.Lall->text(), QString("Содержимое таблицы: edit_account"));
        QCOMPARE(f.DBGrid4->DataSource()->rowCount(), 2);

        f.DBGrid4->setFocus();
        f.DBGrid4->SetCurrentCell(1, 1);
        auto type = [](const QString& text) {
            for (QChar c : text)
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
        };
        type("Запасной");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(box.Texts(), QStringList());
        {
            QSqlDatabase direct = QSqlDatabase::addDatabase("QSQLITE", "direct");
            direct.setDatabaseName(path);
            QVERIFY(direct.open());
            QSqlQuery q("select t_name from edit_account where t_id = 2", direct);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("Запасной"));
        }
        QSqlDatabase::removeDatabase("direct");

        type("frozen");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList("the account is frozen."));
        QCOMPARE(f.ADOQuery4->State(), TDataSetState::dsEdit);
        QCOMPARE(f.DBGrid4->DataSource()->index(0, 1).data().toString(), QString("frozen"));
    }

    // A move refused because the row cannot be saved leaves the current cell, the highlight,
    // the edit mark and the query together on the row being edited, whether the move came
    // from the keyboard or the mouse. Input goes through the window, as the window system's does.
    void refusedMoveKeepsHighlightOnTheEditedRow_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("Up") << "up";
        QTest::newRow("Down") << "down";
        QTest::newRow("click on another row") << "click";
    }
    void refusedMoveKeepsHighlightOnTheEditedRow()
    {
        QFETCH(QString, move);
        db_->Execute("insert into edit_account values (3, 'Третий', 7);\n");
        TestSupport::ErrorBoxCapture box;
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QWindow* window = w.window.windowHandle();
        const auto click = [&](int row, int column) {
            const QRect cell = w.grid->CellRect(row, column);
            QTest::mouseClick(window, Qt::LeftButton, {}, w.grid->viewport()->mapTo(&w.window, cell.center()));
        };
        click(1, 1);
        db_->Execute("update edit_account set t_name = 'Другой' where t_id = 2;\n");
        QTest::keyClick(window, 'x');
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        if (move == "click")
            click(0, 2);
        else
            QTest::keyClick(window, move == "up" ? Qt::Key_Up : Qt::Key_Down);

        QCOMPARE(box.Texts().size(), 1);
        QCOMPARE(w.query.RecNo(), 2);
        QCOMPARE(w.CurrentRow(), 1);
        const QModelIndexList highlighted = w.grid->selectionModel()->selectedIndexes();
        QCOMPARE(highlighted, QModelIndexList({w.grid->currentIndex()}));
        QCOMPARE(w.Indicator(1), TDataSource::EditMark);
        QVERIFY(w.grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.grid);
    }

    // A cell of megabytes shows its start with an ellipsis, so painting and selecting it stay
    // quick; the field and the cell editor still hold the whole value, and nothing is cut in
    // the database.
    void hugeCellShowsItsStartButKeepsItsValue()
    {
        TestSupport::ErrorBoxCapture box;
        const int length = 10'000'002;
        db_->Execute("update edit_account set t_name = 'A' || hex(zeroblob(5000000)) || 'Z' where t_id = 2;");
        GridWindow w(db_->ConnectionString(), "select * from edit_account order by t_id");
        QElapsedTimer elapsed;
        elapsed.start();
        w.grid->viewport()->repaint();
        w.Click(1, 1);
        w.grid->viewport()->repaint();
        QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed()) + " ms"));
        QCOMPARE(w.Cell(1, 1), "A" + QString(TDataSource::DisplayLimit - 1, u'0') + TDataSource::Ellipsis);
        QCOMPARE(w.query.Fields(1)->AsString().size(), length);
        w.Press(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text().size(), length);
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db_->Read("select length(t_name) from edit_account where t_id = 2"), Rows({{QString::number(length)}}));
    }
};

const QString TestGridEditing::Accounts = QStringLiteral(R"(
create table edit_account(t_id integer primary key, t_name varchar(20), t_rest numeric(10,2));
insert into edit_account values (1, 'Основной', 100.5);
insert into edit_account values (2, 'Резервный', null);
)");

QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
