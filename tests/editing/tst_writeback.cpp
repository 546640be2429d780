#include "browse/Statements.h"
#include "platform/dataset/RowWriter.h"
#include "support/EditingFixture.h"

#include <QTest>

using namespace EditingTest;

// What the grid writes back reaches the table, on every backend, and nothing else does.
class TestWriteBack : public QObject {
    Q_OBJECT

    static void AddBackends()
    {
        QTest::addColumn<Backend>("backend");
        for (Backend b : {Backend::SQLite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare})
            QTest::newRow(BackendName(b)) << b;
    }

    static const QString Clients;
    static const QString LostCommitNotSaved;
    static const QString LostCommitUntold;

private slots:
    void changeInsertAndDeleteReachTheTable_data() { AddBackends(); }
    void changeInsertAndDeleteReachTheTable()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(Clients);
        GridWindow w(db.ConnectionString(), "select * from edit_client order by t_id");

        // Change: type over a name and leave the row; the NULL note, left alone, stays NULL.
        w.Click(0, 1);
        w.Type("Лютик");
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        w.Click(0, 2);
        w.Press(Qt::Key_F2);
        QVERIFY(w.grid->indexWidget(w.grid->currentIndex()));
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.CurrentRow(), 1);
        QCOMPARE(db.Read("select t_id, t_name, t_note from edit_client order by t_id"),
                 Rows({{"1", "Лютик", "<null>"}, {"2", "Иванов", "vip"}}));

        // Insert: a new row before the current one, filled cell by cell, saved on leaving it.
        w.Press(Qt::Key_Insert);
        QCOMPARE(w.query.State(), TDataSetState::dsInsert);
        QCOMPARE(w.RowCount(), 3);
        QCOMPARE(w.CurrentRow(), 1);
        w.Click(1, 0);
        w.Type("3");
        w.Click(1, 1);
        w.Type("Новый");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.CurrentRow(), 0);
        QCOMPARE(w.Cell(1, 0), QString("3"));
        QCOMPARE(db.Read("select t_id, t_name, t_note from edit_client order by t_id"),
                 Rows({{"1", "Лютик", "<null>"}, {"2", "Иванов", "vip"}, {"3", "Новый", "<null>"}}));

        // Delete: asked first; Cancel keeps the row, OK removes it from the table at once.
        w.Click(2, 1);
        QCOMPARE(w.Cell(2, 1), QString("Иванов"));
        {
            DeleteAnswer cancel(false);
            w.Press(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(cancel.questions, QStringList("Delete record?"));
        }
        QCOMPARE(db.Read("select count(*) from edit_client"), Rows({{"3"}}));
        {
            DeleteAnswer ok(true);
            w.Press(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(ok.questions.size(), 1);
        }
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.RowCount(), 2);
        QCOMPARE(db.Read("select t_id, t_name from edit_client order by t_id"),
                 Rows({{"1", "Лютик"}, {"3", "Новый"}}));
    }

    // Someone else changed the name between our read and our save: theirs stays, ours is
    // refused, and what we typed is still there to correct or undo.
    void conflictingChangeIsRefused_data() { AddBackends(); }
    void conflictingChangeIsRefused()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(Clients);
        GridWindow w(db.ConnectionString(), "select * from edit_client order by t_id");
        db.Execute("update edit_client set t_name = 'Чужое' where t_id = 1;\n");

        w.Click(0, 1);
        w.Type("Моё");
        w.Click(1, 1);
        QCOMPARE(box.Texts(), QStringList("Row cannot be located for updating. Some values may have been "
                                          "changed since it was last read."));
        QCOMPARE(db.Read("select t_name from edit_client where t_id = 1"), Rows({{"Чужое"}}));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        QCOMPARE(w.query.RecNo(), 1);
        QCOMPARE(w.CurrentRow(), 0);
        QVERIFY(w.grid->selectionModel()->isSelected(w.grid->currentIndex()));
        QCOMPARE(w.Cell(0, 1), QString("Моё"));

        // A change to another column of the row is no conflict: the key finds the row and
        // only the typed column is written.
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.Cell(0, 1), QString("Ромашка"));
        w.Click(0, 2);
        w.Type("note");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts().size(), 1);
        QCOMPARE(db.Read("select t_name, t_note from edit_client where t_id = 1"), Rows({{"Чужое", "note"}}));
    }

    // Without a key, a row is found by all its values; two identical rows make that ambiguous.
    void rowThatIsNotUniqueIsNeitherChangedNorDeleted_data() { AddBackends(); }
    void rowThatIsNotUniqueIsNeitherChangedNorDeleted()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists edit_nokey;
create table edit_nokey(t_code varchar(10), t_qty integer);
insert into edit_nokey values ('x', 1);
insert into edit_nokey values ('x', 1);
insert into edit_nokey values ('y', 2);
)");
        const QString ambiguous = "The row cannot be identified uniquely: 2 rows matched it, so nothing was changed.";
        GridWindow w(db.ConnectionString(), "select t_code, t_qty from edit_nokey order by t_code");

        w.Click(0, 1);
        w.Type("5");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList(ambiguous));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);

        box.Clear();
        DeleteAnswer ok(true);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList(ambiguous));
        QCOMPARE(w.RowCount(), 3);

        // The row that is unique is found by its values and changed.
        box.Clear();
        w.Click(2, 1);
        w.Type("7");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select t_code, t_qty from edit_nokey order by t_code, t_qty"),
                 Rows({{"x", "1"}, {"x", "1"}, {"y", "7"}}));
    }

    // The SQLite ODBC driver gives a double in 15 significant digits, so two reals may show
    // alike: a row must never be looked for by such a shown value, which finds the other row.
    void rowIsNotFoundByARoundedReal()
    {
        TestSupport::ErrorBoxCapture box;
        Database db(Backend::OdbcSqlite);
        db.Execute(R"(
drop table if exists edit_rounded;
create table edit_rounded(t_code varchar(10), t_rate real);
insert into edit_rounded values ('x', 0.1);
insert into edit_rounded values ('x', 0.10000000000000002);
)");
        const QString exact = "select t_code, printf('%.17g', t_rate) from edit_rounded order by t_rate";
        const auto before = db.Read(exact);
        GridWindow w(db.ConnectionString(), "select t_code, t_rate from edit_rounded order by t_rate");
        QCOMPARE(TestSupport::Cells(w.grid), Rows({{"x", "0.1"}, {"x", "0.1"}}));

        w.Click(1, 0);
        w.Type("y");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts(),
                 QStringList("The row cannot be identified uniquely: 2 rows matched it, so nothing was changed."));
        QCOMPARE(db.Read(exact), before);
    }

    // The decoded type and the key's field name are not columns of the table: typing there
    // is refused with the column's name, and the row is not touched.
    void computedColumnRefusesTheEdit_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("error");
        const QString fields = FieldsStatement(2) + " order by t_offset";
        const QString keys = KeysStatement(2) + " order by t_keynum";
        for (Backend b : {Backend::SQLite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare}) {
            QTest::addRow("%s: decode", BackendName(b)) << b << fields << 2 << "Field 'Тип' cannot be modified.";
            QTest::addRow("%s: subquery", BackendName(b)) << b << keys << 1 << "Field 'Поле' cannot be modified.";
        }
    }
    void computedColumnRefusesTheEdit()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, statement);
        QFETCH(int, column);
        QFETCH(QString, error);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(TestSupport::DictionaryFixtureSql());
        GridWindow w(db.ConnectionString(), statement);
        const QString before = w.Cell(0, column);

        w.Click(0, column);
        w.Type("x");
        QCOMPARE(box.Texts(), QStringList(error));
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Cell(0, column), before);
        QCOMPARE(w.CurrentRow(), 0);
    }

    // The fields grid has no key in its result: a row is found by its values within the
    // statement's own condition, so the same field of another format is left alone.
    void fieldsGridWritesOneField_data() { AddBackends(); }
    void fieldsGridWritesOneField()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(TestSupport::DictionaryFixtureSql());
        db.Execute("insert into fmt_fields values (30, 3, 't_account', 'Номер счета', 7, 25, 0);\n");
        GridWindow w(db.ConnectionString(),
                     "select t_name Наименование,t_comment Описание,t_size Размер from fmt_fields "
                     "where t_fmtid=2 order by t_offset");
        w.Click(0, 1);
        w.Type("Счет");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select t_fmtid, t_comment from fmt_fields where t_name = 't_account' order by t_fmtid"),
                 Rows({{"2", "Счет"}, {"3", "Номер счета"}}));
    }

    // The database refuses the row (a CHECK, a NOT NULL): its own words reach the error box,
    // nothing is written, and the row keeps what was typed.
    void refusedRowKeepsTheTypedValues_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        for (Backend b : {Backend::SQLite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare}) {
            const bool sqlite = b == Backend::SQLite;
            QTest::addRow("%s: check", BackendName(b))
                << b << "-5" << "-5"
                << (sqlite ? "CHECK constraint failed: t_size > 0" : "violates check constraint \"edit_sized_t_size_check\"");
            // Emptying a cell writes NULL.
            QTest::addRow("%s: not null", BackendName(b))
                << b << "" << ""
                << (sqlite ? "NOT NULL constraint failed: edit_sized.t_size" : "violates not-null constraint");
        }
    }
    void refusedRowKeepsTheTypedValues()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists edit_sized;
create table edit_sized(t_id integer primary key, t_name varchar(20), t_size integer not null check (t_size > 0));
insert into edit_sized values (1, 'a', 4);
insert into edit_sized values (2, 'b', 8);
)");
        GridWindow w(db.ConnectionString(), "select * from edit_sized order by t_id");
        w.Click(0, 1);
        w.Type("renamed");
        w.Click(0, 2);
        w.Type(typed.isEmpty() ? QString("9") : typed);
        if (typed.isEmpty())
            w.Press(Qt::Key_Backspace);
        w.Press(Qt::Key_Down);

        QCOMPARE(box.Texts().size(), 1);
        QVERIFY2(box.Texts()[0].contains(error), qPrintable(box.Texts()[0]));
        QCOMPARE(db.Read("select t_name, t_size from edit_sized order by t_id"), Rows({{"a", "4"}, {"b", "8"}}));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        QCOMPARE(w.CurrentRow(), 0);
        QCOMPARE(w.Cell(0, 1), QString("renamed"));
        QCOMPARE(w.Cell(0, 2), shown);

        // Corrected, the row goes in.
        w.Click(0, 2);
        w.Type("6");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts().size(), 1);
        QCOMPARE(db.Read("select t_name, t_size from edit_sized order by t_id"), Rows({{"renamed", "6"}, {"b", "8"}}));
    }

    // A constraint the database checks only at commit refuses the row there: that is the
    // database's answer, told in its own words, never taken for a connection lost while
    // committing. Nothing is written, and the row keeps what was typed.
    void refusedAtCommitIsTheDatabasesError_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        for (Backend b : {Backend::QPSQL, Backend::ODBC}) {
            QTest::addRow("%s: deferred unique", BackendName(b))
                << b << 1 << "b" << "duplicate key value violates unique constraint \"edit_deferred_t_code_key\"";
            QTest::addRow("%s: deferred foreign key", BackendName(b))
                << b << 2 << "99" << "violates foreign key constraint \"edit_deferred_t_group_fkey\"";
        }
    }
    void refusedAtCommitIsTheDatabasesError()
    {
        QFETCH(Backend, backend);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists edit_deferred;
drop table if exists edit_group;
create table edit_group(t_id integer primary key);
insert into edit_group values (1);
create table edit_deferred(t_id integer primary key, t_code varchar(10) unique deferrable initially deferred,
  t_group integer references edit_group deferrable initially deferred);
insert into edit_deferred values (1, 'a', 1);
insert into edit_deferred values (2, 'b', 1);
)");
        GridWindow w(db.ConnectionString(), "select * from edit_deferred order by t_id");
        w.Click(0, column);
        w.Type(typed);
        w.Press(Qt::Key_Down);

        QCOMPARE(box.Texts().size(), 1);
        QVERIFY2(box.Texts()[0].contains(error), qPrintable(box.Texts()[0]));
        QCOMPARE(db.Read("select t_code, t_group from edit_deferred order by t_id"), Rows({{"a", "1"}, {"b", "1"}}));
        QCOMPARE(w.query.State(), TDataSetState::dsEdit);
        QCOMPARE(w.Cell(0, column), typed);
    }

    // A save whose commit went unanswered is judged by reading both sides of the row again on
    // a new connection: the change took where the row as written and the row as it was each
    // read as they did inside the transaction, and was not saved where each is off by exactly
    // that one row. Any other count (another client's row beside them, a keyless twin gone
    // too) cannot tell which.
    void lostCommitIsJudgedByBothSidesOfTheRow_data()
    {
        using Operation = PendingChange::Operation;
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("writtenAtCommit"); // rows as written, inside the transaction
        QTest::addColumn<int>("writtenNow");      // and read again
        QTest::addColumn<int>("beforeAtCommit");  // rows as they were
        QTest::addColumn<int>("beforeNow");
        QTest::addColumn<QString>("told");
        const QString saved;
        const QString notSaved = LostCommitNotSaved;
        const QString untold = LostCommitUntold;
        QTest::newRow("update saved") << Operation::Update << 1 << 1 << 0 << 0 << saved;
        QTest::newRow("update not saved") << Operation::Update << 1 << 0 << 0 << 1 << notSaved;
        QTest::newRow("update, the old row back beside the new") << Operation::Update << 1 << 1 << 0 << 1 << untold;
        QTest::newRow("update, both rows gone") << Operation::Update << 1 << 0 << 0 << 0 << untold;
        QTest::newRow("keyless update, its twin gone too") << Operation::Update << 2 << 0 << 0 << 1 << untold;
        QTest::newRow("insert saved") << Operation::Insert << 1 << 1 << 0 << 0 << saved;
        QTest::newRow("insert not saved") << Operation::Insert << 1 << 0 << 0 << 0 << notSaved;
        QTest::newRow("keyless insert, its twin gone too") << Operation::Insert << 2 << 0 << 0 << 0 << untold;
        QTest::newRow("delete saved") << Operation::Delete << 0 << 0 << 0 << 0 << saved;
        QTest::newRow("delete not saved") << Operation::Delete << 0 << 0 << 0 << 1 << notSaved;
        QTest::newRow("delete, the row there twice") << Operation::Delete << 0 << 0 << 0 << 2 << untold;
        QTest::newRow("keyless delete, its twin gone too") << Operation::Delete << 0 << 0 << 1 << 0 << untold;
    }
    void lostCommitIsJudgedByBothSidesOfTheRow()
    {
        using Operation = PendingChange::Operation;
        QFETCH(Operation, operation);
        QFETCH(int, writtenAtCommit);
        QFETCH(int, writtenNow);
        QFETCH(int, beforeAtCommit);
        QFETCH(int, beforeNow);
        QFETCH(QString, told);
        Database db(Backend::SQLite);
        const QString sides = QStringLiteral(
            "insert into edit_side with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
            " select '%1' from n where i <= %2;\n");
        db.Execute("create table edit_side(t_side text);\n" + sides.arg("written").arg(writtenNow)
            + sides.arg("before").arg(beforeNow));
        const auto side = [](const char* name, int atCommit) {
            return RowWriter::Probe {"select 1 from edit_side where t_side = ?", {QString(name)}, atCommit};
        };
        RowWriter::Recheck recheck;
        recheck.operation = operation;
        recheck.row = " with t_id = 1";
        if (operation != Operation::Delete)
            recheck.written = side("written", writtenAtCommit);
        if (operation != Operation::Insert)
            recheck.before = side("before", beforeAtCommit);
        QString message;
        try {
            RowWriter::Confirm(recheck, [&db] { return db.Connection(); });
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        QCOMPARE(message, told);
    }
};

const QString TestWriteBack::Clients = QStringLiteral(R"(
drop table if exists edit_client;
create table edit_client(t_id integer primary key, t_name varchar(40), t_note varchar(20));
insert into edit_client values (1, 'Ромашка', null);
insert into edit_client values (2, 'Иванов', 'vip');
)");

const QString TestWriteBack::LostCommitNotSaved = QStringLiteral(
    "The change was not saved: the connection to the database was lost while it was being committed, and the "
    "database does not hold it");
const QString TestWriteBack::LostCommitUntold = QStringLiteral(
    "Whether the change to the row with t_id = 1 was saved cannot be told: the connection to the database was lost "
    "while it was being committed. Check the row before saving it again");

QTEST_MAIN(TestWriteBack)
#include "tst_writeback.moc"
