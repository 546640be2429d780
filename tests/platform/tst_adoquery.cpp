/*
 * Runs TADOQuery against a small SQLite file and checks what it reports while open, closed,
 * failing and run again. initTestCase builds the file, and the tests that read it go through
 * Prepare, which sets the connection string and the statement, and then Open. A function ending in
 * _data fills the rows that QtTest feeds to the test of the same name. Two tests take their
 * expectations from outside the query: one reads the same statement through SQLite's C interface,
 * and another alters a database of its own between two runs, so the shared file stays as it was
 * built.
 */
#include "browse/Statements.h"
#include "connection/ConnectionString.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using Operation = std::function<void(TADOQuery&)>;
using TestSupport::Rows;
// Lets a QTest data column carry a callable, so that closedQueryRefusesEveryOperation_data can
// store lambdas and QFETCH can give them back. The macro specialises a Qt template, so it must
// stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

namespace {

// Built during static initialisation, before main and any application object. Against the fixture
// it gives three rows, acc_account first and deal last, of three columns; the expected values
// below rest on that.
const QString TableList = TableListStatement();

// The first column of each row as SQLite itself reads the statement, or its error.
QStringList SqliteReads(const QString& path, const QString& statement)
{
    // Both handles start null because the clean-up below runs on every path, also after a failed
    // prepare.
    sqlite3* db = nullptr;
    // Read-only, so this reference reading can neither change the fixture nor create a missing
    // file.
    sqlite3_open_v2(qPrintable(path), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        rows << QString("error: %1.").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    // stmt stays null when the prepare failed, so it is tested before stepping. An SQL null comes
    // back as a null pointer, which fromUtf8 turns into an empty string.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still unfinalized. Finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace

// Each test makes its own TADOQuery, so no cursor, text or connection passes from one test to the
// next; what they share is the fixture file at path_.
class TestADOQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When this fails, QtTest skips the tests, which would otherwise run with an empty path_.
        QVERIFY(dir_.isValid());
        path_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

    // Row numbers count from 1 while field indexes count from 0, so with three columns Fields(3)
    // is already past the end and must give null instead of throwing.
    void openLoadsTheResultWithTheFirstRowCurrent()
    {
        TADOQuery query("ADOQuery1");
        Prepare(query, TableList);
        query.Open();
        QVERIFY(query.Active());
        QCOMPARE(query.RecordCount(), 3);
        QCOMPARE(query.RecNo(), 1);
        QCOMPARE(query.FieldCount(), 3);
        QVERIFY(!query.Fields(3));
        QCOMPARE(query.Fields(0)->AsString(), QString("acc_account"));

        // From row 1, two steps reach row 3. The third step returns false and must leave the
        // cursor on the last row, so RecNo is still 3.
        QVERIFY(query.FindNext());
        QVERIFY(query.FindNext());
        QCOMPARE(query.Fields(0)->AsString(), QString("deal"));
        QVERIFY(!query.FindNext());
        QCOMPARE(query.RecNo(), 3);
        // Going back proves the cursor isn't forward-only. The third column of the first row is 2,
        // since the rows come in order of name and not of that number.
        QVERIFY(query.FindFirst());
        QCOMPARE(query.Fields(2)->AsInteger(), 2);

        // Closing takes the fields away as well, and closing a closed query must pass without an
        // error.
        query.Close();
        QVERIFY(!query.Active());
        QVERIFY(!query.Fields(0));
        query.Close();
        QVERIFY(!query.Active());
    }

    void aFailingStatementLeavesTheQueryClosed_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message"); // a part of it
        QTest::newRow("no such table") << "select t_name from no_such_table" << "no_such_table";
        QTest::newRow("syntax error") << "select from where" << "syntax error";
        // This row and the next two hold text without a statement. Open must refuse them with a
        // message of its own and not count them as a successful run with no rows.
        QTest::newRow("empty") << "" << "No SQL statement to run";
        QTest::newRow("blank lines") << " \n\t" << "No SQL statement to run";
        QTest::newRow("only a comment") << "-- select 1" << "No SQL statement to run";
    }

    void aFailingStatementLeavesTheQueryClosed()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        TADOQuery query("ADOQuery2");
        Prepare(query, statement);
        // QFAIL returns from the test at once, so the check after the block is reached just when
        // Open threw an EDatabaseError carrying the expected text.
        try {
            query.Open();
            QFAIL("the statement ran");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
        QVERIFY(!query.Active());
    }

    // The names are Cyrillic, so a lookup that folds ASCII letters alone fails the upper, lower
    // and mixed case rows.
    void fieldByNameIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index"); // -1: no such field
        QTest::newRow("as written") << "Описание" << 1;
        QTest::newRow("upper case, as Oracle returns aliases") << "ОПИСАНИЕ" << 1;
        QTest::newRow("lower case") << "номер" << 2;
        QTest::newRow("mixed case") << "нАиМеНоВаНиЕ" << 0;
        QTest::newRow("no such field") << "Наименование2" << -1;
    }

    void fieldByNameIgnoresLetterCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        TADOQuery query("ADOQuery1");
        Prepare(query, TableList);
        query.Open();
        // For index -1 both sides must be null: FindField reports a missing name by null, and
        // Fields does the same for an index out of range. FieldByName differs from both, since it
        // throws.
        QCOMPARE(query.FindField(name), query.Fields(index));
        if (index >= 0)
            QCOMPARE(query.FieldByName(name), query.Fields(index));
        else
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.FieldByName(name));
    }

    // AsInteger rounds a real to the nearest whole number (1.6 to 2, -1.6 to -2) and reads null as
    // 0. It throws for a value beyond 32 bits, such as 3000000000, and for text that isn't a plain
    // decimal whole number.
    void readsAsTextAndAsInteger_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readsAsInteger");
        QTest::addColumn<int>("integer");
        QTest::newRow("integer") << "42" << "42" << true << 42;
        QTest::newRow("negative integer") << "-7" << "-7" << true << -7;
        QTest::newRow("long whole number in digits") << "12345678901234" << "12345678901234" << false << 0;
        QTest::newRow("whole real") << "2.0" << "2" << true << 2;
        QTest::newRow("real rounds up") << "1.6" << "1.6" << true << 2;
        QTest::newRow("real rounds down") << "1.4" << "1.4" << true << 1;
        QTest::newRow("negative real rounds") << "-1.6" << "-1.6" << true << -2;
        QTest::newRow("null") << "null" << "" << true << 0;
        QTest::newRow("decimal text") << "'123'" << "123" << true << 123;
        QTest::newRow("signed decimal text") << "'-15'" << "-15" << true << -15;
        QTest::newRow("text with a point") << "'1.5'" << "1.5" << false << 0;
        QTest::newRow("word") << "'abc'" << "abc" << false << 0;
        QTest::newRow("hexadecimal text") << "'0x1F'" << "0x1F" << false << 0;
        // Null and empty text both read as "", so AsInteger is what tells them apart: 0 for null,
        // an error for empty text.
        QTest::newRow("empty text is not null") << "''" << "" << false << 0;
        QTest::newRow("beyond 32 bits") << "3000000000" << "3000000000" << false << 0;
        QTest::newRow("text beyond 32 bits") << "'-3000000000'" << "-3000000000" << false << 0;
    }

    void readsAsTextAndAsInteger()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        QFETCH(bool, readsAsInteger);
        QFETCH(int, integer);
        TADOQuery query("ADOQuery2");
        // The expression goes in unquoted, so SQLite's own literal rules set the type: 1.6 arrives
        // as a real and rounds, while '1.5' arrives as text and is refused.
        Prepare(query, "select " + expression + " v");
        query.Open();
        TField* field = query.Fields(0);
        QCOMPARE(field->AsString(), text);
        if (readsAsInteger)
            QCOMPARE(field->AsInteger(), integer);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, field->AsInteger());
    }

    // An open result without rows still has its fields, and they read as empty and 0. That differs
    // from a closed query, where Fields gives null.
    void noCurrentRowReadsAsZeroAndEmpty()
    {
        TADOQuery query("ADOQuery1");
        // Works because the statement may still be followed by a limit clause.
        Prepare(query, TableList + " limit 0");
        query.Open();
        QCOMPARE(query.RecordCount(), 0);
        QCOMPARE(query.RecNo(), 0);
        QVERIFY(!query.FindFirst());
        QCOMPARE(query.Fields(0)->AsString(), QString());
        QCOMPARE(query.Fields(2)->AsInteger(), 0);
    }

    void closedQueryRefusesEveryOperation_data()
    {
        QTest::addColumn<Operation>("close");
        QTest::addColumn<Operation>("operation");
        // Ways to reach the closed state. The last two show that changing the text closes an open
        // query, even when the added line is empty.
        const QList<std::pair<const char*, Operation>> closings = {
            {"never opened", [](TADOQuery&) {}},
            {"closed", [](TADOQuery& q) { q.Open(); q.Close(); }},
            {"text cleared", [](TADOQuery& q) { q.Open(); q.SQLClear(); q.SQLAdd(TableList); }},
            {"line added", [](TADOQuery& q) { q.Open(); q.SQLAdd(""); }},
        };
        const QList<std::pair<const char*, Operation>> operations = {
            {"RecordCount", [](TADOQuery& q) { q.RecordCount(); }},
            {"FieldByName", [](TADOQuery& q) { q.FieldByName("Наименование"); }},
            {"First", [](TADOQuery& q) { q.First(); }},
            {"Next", [](TADOQuery& q) { q.Next(); }},
            {"FindFirst", [](TADOQuery& q) { q.FindFirst(); }},
            {"FindNext", [](TADOQuery& q) { q.FindNext(); }},
            {"SetRecNo", [](TADOQuery& q) { q.SetRecNo(1); }},
        };
        // Crosses 4 closings with 7 operations into 28 rows, with names such as "closed: Next".
        for (const auto& [closing, close] : closings)
            for (const auto& [name, operation] : operations)
                QTest::addRow("%s: %s", closing, name) << close << operation;
    }

    void closedQueryRefusesEveryOperation()
    {
        QFETCH(Operation, close);
        QFETCH(Operation, operation);
        TADOQuery query("ADOQuery2");
        Prepare(query, TableList);
        close(query);
        QVERIFY(!query.Active());
        QVERIFY(!query.Fields(0));
        try {
            operation(query);
            QFAIL("a closed query performed the operation");
        } catch (const EDatabaseError& e) {
            // The whole message is compared, so it must begin with the name given to the query's
            // constructor.
            QCOMPARE(e.Message(), QString("ADOQuery2: Cannot perform this operation on a closed dataset"));
        }
    }

    void openQueryRefusesADifferentConnectionString()
    {
        TADOQuery query("ADOQuery1");
        Prepare(query, TableList);
        query.Open();
        const QString original = query.ConnectionString();
        // Setting an equal string on an open query is allowed and must not close it.
        query.SetConnectionString(original);
        QVERIFY(query.Active());

        // Names the same file with a "sqlite:" prefix. The string differs though the database
        // doesn't, and the query goes by the string.
        const QString other = BuildConnectionString("sqlite:" + path_, "", "");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.SetConnectionString(other));
        // A refused change must leave no trace: still open, the old string, the same current row.
        QVERIFY(query.Active());
        QCOMPARE(query.ConnectionString(), original);
        QCOMPARE(query.Fields(0)->AsString(), QString("acc_account"));

        query.Close();
        query.SetConnectionString(other);
        QCOMPARE(query.ConnectionString(), other);
    }

    // A temporary table lives only as long as the connection that made it.
    void connectionIsKeptWhileTheStringIsUnchanged()
    {
        TADOQuery query("ADOQuery4");
        Prepare(query, "create temp table kept as select 1 x");
        // Open also has to run a statement that returns no rows.
        query.Open();
        query.SQLClear();
        query.SQLAdd("select x from kept");
        query.Open();
        query.Close();
        // Built anew, so it equals the earlier string without being the same object. The table is
        // still found, which shows that neither Close nor this call dropped the connection.
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        query.Open();
        QCOMPARE(query.Fields(0)->AsInteger(), 1);

        query.Close();
        // A different string means a new connection, where the temporary table doesn't exist, so
        // the same select now fails.
        query.SetConnectionString(BuildConnectionString("sqlite:" + path_, "", ""));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
    }

    // Statements stay prepared on the query's connection from one run to the next: a later
    // run still sees what another session or a replaced file changed in between.
    void runAgainSeesWhatChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change"); // run on another connection, or "replace the file"
        QTest::addColumn<Rows>("second");    // titles, then rows; or the error's text
        const QString replace = "replace the file";
        QTest::newRow("nothing") << QString() << Rows({{"id", "a"}, {"2", "two"}});
        QTest::newRow("column added") << "alter table t add column b text default 'new'"
                                      << Rows({{"id", "a", "b"}, {"2", "two", "new"}});
        QTest::newRow("column renamed") << "alter table t rename column a to c" << Rows({{"id", "c"}, {"2", "two"}});
        // The column names stay but the types change, so 22 must be read under the new definition.
        QTest::newRow("table remade") << "drop table t; create table t(id text, a integer); insert into t values ('2', 22)"
                                      << Rows({{"id", "a"}, {"2", "22"}});
        QTest::newRow("table dropped") << "drop table t" << Rows({{"no such table: t"}});
        // The other file differs both in a title and in the value, so a stale title and a stale
        // row would each show up.
        QTest::newRow("file replaced") << replace << Rows({{"id", "x"}, {"2", "other file"}});
    }

    void runAgainSeesWhatChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(Rows, second);
        // A directory of its own, because the changes below alter or replace the file.
        QTemporaryDir dir;
        const QString path = TestSupport::CreateSqliteDatabase(
            dir, "create table t(id integer primary key, a text); insert into t values (1, 'one'), (2, 'two');", "t.db");
        TADOQuery query("ADOQuery2");
        query.SetConnectionString(BuildConnectionString(path, "", ""));
        // The two calls differ just in the number that ends the statement. The query isn't closed
        // between them, so the second starts on the connection the first one used.
        const auto run = [&query](int id) {
            query.SQLClear();
            query.SQLAdd(QString("select * from t where id = %1").arg(id));
            query.Open();
            // Starts with one empty row to take the titles, which rows[0] needs.
            Rows rows {{}};
            for (int i = 0; i < query.FieldCount(); ++i)
                rows[0] << query.Fields(i)->FieldName();
            for (bool more = query.FindFirst(); more; more = query.FindNext()) {
                rows << QStringList();
                for (int i = 0; i < query.FieldCount(); ++i)
                    rows.last() << query.Fields(i)->AsString();
            }
            return rows;
        };
        QCOMPARE(run(1), Rows({{"id", "a"}, {"1", "one"}}));

        if (change == "replace the file") {
            // Made in the same directory so that rename stays within one file system. It puts the
            // new file under the old name while the query may still hold the old one.
            const QString other = TestSupport::CreateSqliteDatabase(
                dir, "create table t(id integer primary key, x text); insert into t values (2, 'other file');", "o.db");
            QCOMPARE(std::rename(qPrintable(other), qPrintable(path)), 0);
        } else if (!change.isEmpty()) {
            TestSupport::ExecuteSqlite(path, change);
        }
        // An error becomes a table of one cell, the form the dropped table's row expects. In
        // another row it fails the comparison and shows its message.
        try {
            QCOMPARE(run(2), second);
        } catch (const EDatabaseError& e) {
            QCOMPARE(Rows({{e.Message()}}), second);
        }
    }

    // A number at the end of a statement reads as SQLite reads the statement as written,
    // wherever it stands and however it is written.
    void numberAtTheEndReadsAsWritten_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("compared") << "select t_name from fmt_fields where t_fmtid=2";
        QTest::newRow("another number, same text") << "select t_name from fmt_fields where t_fmtid=1";
        QTest::newRow("blanks around") << "select t_name from fmt_fields where t_fmtid = 2 ";
        // 2 - 3 is -1, so this picks format 2; the minus belongs to the number and not to the
        // comparison.
        QTest::newRow("negative") << "select t_name from fmt_fields where t_fmtid - 3 =-1";
        QTest::newRow("leading zeros") << "select t_name from fmt_fields where t_fmtid=002";
        // Above 9223372036854775807 SQLite reads digits as a real, so both sides are equal and one
        // row comes back.
        QTest::newRow("past 64 bits") << "select 1 where 99999999999999999999 = 99999999999999999999";
        QTest::newRow("not compared") << "select t_name from fmt_fields limit 2";
        // The number that ends the text is inside the comment, and the real condition remains 2.
        QTest::newRow("in a comment") << "select t_name from fmt_fields where t_fmtid=2 -- t_fmtid=1";
        // SQLite lets a block comment run to the end of the text unclosed.
        QTest::newRow("in a block comment") << "select 1 /* t_fmtid=1";
        // SQLite's grammar takes no bound parameter here, so the number must stay in the text.
        QTest::newRow("a value for a pragma") << "pragma cache_size = 2000";
        QTest::newRow("an expression") << "select 3 - 1 = 2";
        QTest::newRow("a fraction") << "select t_name from fmt_fields where t_offset = 25.0";
    }

    void numberAtTheEndReadsAsWritten()
    {
        QFETCH(QString, statement);
        const QStringList expected = SqliteReads(path_, statement);
        TADOQuery query("ADOQuery2");
        // Runs twice on one query, so the second pass also meets whatever the first left prepared
        // on the connection.
        for (int run = 0; run < 2; ++run) {
            Prepare(query, statement);
            QStringList ours;
            try {
                query.Open();
                for (bool more = query.FindFirst(); more; more = query.FindNext())
                    ours << query.Fields(0)->AsString();
            } catch (const EDatabaseError& e) {
                ours << "error: " + e.Message();
            }
            QCOMPARE(ours, expected);
        }
    }

private:
    // Can be called on an open query: the connection string is equal on each call, so it is
    // accepted, and SQLClear then closes the query.
    void Prepare(TADOQuery& query, const QString& sql) const
    {
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        query.SQLClear();
        query.SQLAdd(sql);
    }

    // Deletes the directory and the database in it when the test object is destroyed.
    QTemporaryDir dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestADOQuery)
#include "tst_adoquery.moc"
