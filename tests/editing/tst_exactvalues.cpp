#include "browse/Statements.h"
#include "support/EditingFixture.h"

#include <QScopeGuard>
#include <QTest>
#include <span>

using namespace EditingTest;

namespace {

// One column type and two values of it that differ only past any display rounding; the
// second sorts after the first. shown is what the grid must show for the second (a part of
// it where a backend adds its own offset or padding).
struct ValueCase {
    const char* name;
    const char* type;
    const char* first;
    const char* second;
    const char* shown;
};

const ValueCase PostgresCases[] = {
    {"bigint extremes", "bigint", "9223372036854775806", "9223372036854775807", "9223372036854775807"},
    {"numeric(38,10)", "numeric(38,10)", "12345678901234567.8900000001", "12345678901234567.8900000002",
     "12345678901234567.8900000002"},
    {"20-digit account", "numeric(20)", "40817810099910004312", "40817810099910004313", "40817810099910004313"},
    {"float", "float8", "0.1", "0.10000000000000002", "0.10000000000000002"},
    {"timestamp(6)", "timestamp(6)", "'2024-01-01 10:00:00.000001'", "'2024-01-01 10:00:00.000002'",
     "2024-01-01 10:00:00.000002"},
    // The client's time zone (Asia/Tokyo) is not the server's (UTC): 10:00 and 19:00 UTC.
    {"timestamptz", "timestamptz", "'2024-01-01 10:00:00+00'", "'2024-01-01 19:00:00+00'", "2024-01-02 04:00:00+09"},
    {"timestamp BC", "timestamp(6)", "'0001-01-01 10:00:00.000001 BC'", "'0001-01-01 10:00:00.000002 BC'",
     "0001-01-01 10:00:00.000002 BC"},
    {"timestamp infinity", "timestamp", "'2024-01-01'", "'infinity'", "infinity"},
    {"timestamptz beyond 9999", "timestamptz", "'12345-01-01 10:00:00+00'", "'12345-01-01 10:00:01+00'",
     "12345-01-01 19:00:01+09"},
    {"date", "date", "'2024-02-28'", "'2024-02-29'", "2024-02-29"},
    {"date BC", "date", "'0044-03-15 BC'", "'0044-03-16 BC'", "0044-03-16 BC"},
    {"date beyond 9999", "date", "'12345-01-01'", "'12345-01-02'", "12345-01-02"},
    {"date -infinity", "date", "'-infinity'", "'2024-01-01'", "2024-01-01"},
    {"time", "time(6)", "'10:00:00.000001'", "'10:00:00.000002'", "10:00:00.000002"},
    {"boolean", "boolean", "false", "true", ""},
    {"char(n) with trailing blanks", "char(5)", "'a'", "'a b'", "a b"},
    {"Cyrillic text", "varchar(10)", "'Ёлкa'", "'Ёлка'", "Ёлка"},
    {"uuid", "uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a10'", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'",
     "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
};

// SQLite holds integers in 64 bits and other numbers as doubles, so a 20-digit account
// number is text there.
const ValueCase SqliteCases[] = {
    {"bigint extremes", "integer", "9223372036854775806", "9223372036854775807", "9223372036854775807"},
    {"numeric(38,10)", "numeric(38,10)", "9007199254740992", "9007199254740993", "9007199254740993"},
    {"20-digit account", "varchar(20)", "'40817810099910004312'", "'40817810099910004313'", "40817810099910004313"},
    {"float", "real", "0.1", "0.10000000000000002", "0.10000000000000002"},
    {"timestamp(6)", "timestamp", "'2024-01-01 10:00:00.000001'", "'2024-01-01 10:00:00.000002'",
     "2024-01-01 10:00:00.000002"},
    {"date", "date", "'2024-02-28'", "'2024-02-29'", "2024-02-29"},
    {"boolean", "boolean", "0", "1", "1"},
    {"char(n) with trailing blanks", "char(5)", "'a'", "'a '", "a "},
    {"Cyrillic text", "varchar(10)", "'Ёлкa'", "'Ёлка'", "Ёлка"},
    {"integer holding fractions", "integer", "1.25", "1.5", "1.5"},
    {"integer holding texts", "integer", "'abc'", "'abd'", "abd"},
    {"date BC as text", "date", "'-0044-03-15'", "'-0044-03-16'", "-0044-03-16"},
};

} // namespace

// Values travel exactly from the database to the grid and back: editing or deleting a row
// that differs from another only past any rounding changes that row and no other.
class TestExactValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every client of the test, the program's and the read-backs, sees instants in a time
        // zone other than the server's.
        qputenv("PGTZ", "Asia/Tokyo");
    }

    void editAndDeleteHitTheRowShown_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shown");
        // PostgreSQL streams an incremental load through COPY on a connection of its own.
        QTest::addColumn<bool>("incremental");
        for (Backend b : {Backend::SQLite, Backend::OdbcSqlite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare}) {
            const bool sqlite = b == Backend::SQLite || b == Backend::OdbcSqlite;
            for (const ValueCase& c : sqlite ? std::span<const ValueCase>(SqliteCases) : std::span<const ValueCase>(PostgresCases)) {
                // The SQLite ODBC driver reads every value as SQLite's text, which keeps 15
                // digits of a double: the driver itself hands the client a rounded float.
                if (b == Backend::OdbcSqlite && QByteArray(c.type) == "real")
                    continue;
                QTest::addRow("%s: %s", BackendName(b), c.name) << b << c.type << c.first << c.second << c.shown
                                                                << false;
                if (b == Backend::QPSQL)
                    QTest::addRow("%s incremental: %s", BackendName(b), c.name)
                        << b << c.type << c.first << c.second << c.shown << true;
            }
        }
    }
    void editAndDeleteHitTheRowShown()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, type);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shown);
        QFETCH(bool, incremental);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        // No key: the row is found by all its values, the two rows alike but for k.
        db.Execute(QStringLiteral("drop table if exists exact_value;\n"
                                  "create table exact_value(k %1, v varchar(10));\n"
                                  "insert into exact_value values (%2, 'same');\n"
                                  "insert into exact_value values (%3, 'same');\n")
                       .arg(type, first, second));
        const auto valueOf = [&](const QString& k) {
            return db.Read(QStringLiteral("select v from exact_value where k = %1").arg(k));
        };
        GridWindow w(db.ConnectionString(), "select k, v from exact_value order by k", incremental);
        QCOMPARE(w.RowCount(), 2);
        // psqlODBC writes uuids in upper case.
        QVERIFY2(w.Cell(1, 0).contains(shown, Qt::CaseInsensitive), qPrintable(w.Cell(1, 0)));
        if (!shown.isEmpty())
            QVERIFY2(!w.Cell(0, 0).contains(shown), qPrintable(w.Cell(0, 0)));

        w.Click(1, 1);
        w.Type("edited");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts().join(""), QString());
        QCOMPARE(valueOf(first), Rows({{"same"}}));
        QCOMPARE(valueOf(second), Rows({{"edited"}}));

        // The edited row, as it now stands, is the one deleted.
        w.Click(1, 1);
        DeleteAnswer ok(true);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(valueOf(first), Rows({{"same"}}));
        QCOMPARE(valueOf(second), Rows());
    }

    // Floats show as the server writes them, even for a role whose sessions ask for fewer
    // digits; an edit finds the row by the value shown, not by one that rounds to it.
    void floatsShowAsTheServerWritesThem_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("incremental");
        QTest::newRow("qpsql") << Backend::QPSQL << false;
        QTest::newRow("qpsql incremental") << Backend::QPSQL << true;
        QTest::newRow("odbc") << Backend::ODBC << false;
        QTest::newRow("odbc-declare") << Backend::OdbcDeclare << false;
    }
    void floatsShowAsTheServerWritesThem()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, incremental);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists exact_float;
create table exact_float(n integer, f float8, v varchar(10));
insert into exact_float values (1, 'NaN', 'same'), (2, 'Infinity', 'same'), (3, '-Infinity', 'same'),
  (4, '-0', 'same'), (5, 0.1, 'same'), (6, 0.10000000000000002, 'same'), (7, 1e300, 'same'),
  (8, 5e-324, 'same'), (9, 0.30000000000000004, 'same');
alter role current_user set extra_float_digits = 0;
)");
        const auto resetRole = qScopeGuard([&] { db.Execute("alter role current_user reset extra_float_digits;\n"); });
        GridWindow w(db.ConnectionString(), "select f, v from exact_float order by n", incremental);
        QCOMPARE(TestSupport::Column(w.grid, 0),
                 QStringList({"NaN", "Infinity", "-Infinity", "-0", "0.1", "0.10000000000000002", "1e+300",
                              "5e-324", "0.30000000000000004"}));
        for (int row : {5, 0}) {
            w.Click(row, 1);
            w.Type("e");
            w.Press(Qt::Key_Down);
            QCOMPARE(box.Texts(), QStringList());
        }
        QCOMPARE(db.Read("select n from exact_float where v = 'e' order by n"), Rows({{"1"}, {"6"}}));
    }

    // A statement that names its columns: the row is found by its key, which the result's
    // names must match as the database folds them, so a change another client made to a
    // column not edited does not hide the row.
    void editThroughNamedColumnsFindsTheRowByItsKey_data()
    {
        QTest::addColumn<Backend>("backend");
        for (Backend b : {Backend::SQLite, Backend::OdbcSqlite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare})
            QTest::newRow(BackendName(b)) << b;
    }
    void editThroughNamedColumnsFindsTheRowByItsKey()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists exact_named;
create table exact_named(id integer primary key, v varchar(10), w varchar(10));
insert into exact_named values (1, 'v1', 'w1');
insert into exact_named values (2, 'v2', 'w2');
)");
        GridWindow w(db.ConnectionString(), "select id, v, w from exact_named order by id");
        db.Execute("update exact_named set w = 'other' where id = 2;\n");
        w.Click(1, 1);
        w.Type("X");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select id, v, w from exact_named order by id"),
                 Rows({{"1", "v1", "w1"}, {"2", "X", "other"}}));
    }

    // PostgreSQL tells "MyCol" from mycol and "Id" from id: each edit and delete reaches the
    // column and the row it was made on.
    void namesThatDifferInCaseAreDifferentColumns_data()
    {
        QTest::addColumn<Backend>("backend");
        for (Backend b : {Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare})
            QTest::newRow(BackendName(b)) << b;
    }
    void namesThatDifferInCaseAreDifferentColumns()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists exact_case;
create table exact_case("MyCol" varchar(10), mycol varchar(10), "Id" integer, id integer primary key, "Name" varchar(10));
insert into exact_case values ('upper1', 'lower1', 2, 1, 'n1');
insert into exact_case values ('upper2', 'lower2', 1, 2, 'n2');
)");
        GridWindow w(db.ConnectionString(), "select * from exact_case order by id");
        w.Click(0, 4);
        w.Type("Y");
        w.Click(0, 0);
        w.Type("X");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select \"MyCol\", mycol, \"Name\" from exact_case order by id"),
                 Rows({{"X", "lower1", "Y"}, {"upper2", "lower2", "n2"}}));

        DeleteAnswer ok(true);
        w.Click(1, 0);
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select id from exact_case"), Rows({{"1"}}));
    }

    // A keyless row holding a boolean and a json value (which has no "=") can be edited: the
    // boolean is matched in its own type, the json left out of the match.
    void keylessRowWithBooleanAndJson_data() { namesThatDifferInCaseAreDifferentColumns_data(); }
    void keylessRowWithBooleanAndJson()
    {
        QFETCH(Backend, backend);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(R"(
drop table if exists exact_json;
create table exact_json(b boolean, j json, v varchar(10));
insert into exact_json values (true, '{"a": 1}', 'x');
insert into exact_json values (false, '{"a": 2}', 'y');
)");
        GridWindow w(db.ConnectionString(), "select * from exact_json order by v");
        w.Click(1, 2);
        w.Type("z");
        w.Click(1, 1);
        w.Type("{\"a\": 3}");
        w.Press(Qt::Key_Up);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select b::text, j::text, v from exact_json order by v"),
                 Rows({{"true", "{\"a\": 1}", "x"}, {"false", "{\"a\": 3}", "z"}}));
    }

    // What the database assigns to a new row (a serial key, a default) is read back, so the
    // row can be edited again at once.
    void insertedRowTakesWhatTheDatabaseAssigned_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        const QString sqlite = "create table exact_serial(id integer primary key, v varchar(10), "
                               "d varchar(10) default 'dflt');\n";
        const QString postgres = "create table exact_serial(id serial primary key, v varchar(10), "
                                 "d varchar(10) default 'dflt');\n";
        QTest::newRow("sqlite") << Backend::SQLite << sqlite;
        QTest::newRow("odbc-sqlite") << Backend::OdbcSqlite << sqlite;
        QTest::newRow("qpsql") << Backend::QPSQL << postgres;
        QTest::newRow("odbc") << Backend::ODBC << postgres;
        QTest::newRow("odbc-declare") << Backend::OdbcDeclare << postgres;
    }
    void insertedRowTakesWhatTheDatabaseAssigned()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute("drop table if exists exact_serial;\n" + table);
        GridWindow w(db.ConnectionString(), "select * from exact_serial");
        w.Press(Qt::Key_Insert);
        w.Press(Qt::Key_Right);
        w.Type("new");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(w.query.State(), TDataSetState::dsBrowse);
        QCOMPARE(QStringList({w.Cell(0, 0), w.Cell(0, 1), w.Cell(0, 2)}), QStringList({"1", "new", "dflt"}));

        w.Click(0, 2);
        w.Type("changed");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read("select id, v, d from exact_serial"), Rows({{"1", "new", "changed"}}));
    }

    // A row inserted in the fields or keys grid belongs to the format shown: it takes the
    // number that the statement's own condition names.
    void newStructureRowBelongsToTheTableShown_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check");
        for (Backend b : {Backend::SQLite, Backend::QPSQL, Backend::ODBC, Backend::OdbcDeclare}) {
            QTest::addRow("%s: fields", BackendName(b))
                << b
                << FieldsStatement(2)
                << "select t_fmtid from fmt_fields where t_name = 'new'";
            QTest::addRow("%s: keys", BackendName(b))
                << b << KeysStatement(2)
                << "select t_fmtid from fmt_keys where t_keynum = 7";
        }
    }
    void newStructureRowBelongsToTheTableShown()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, statement);
        QFETCH(QString, check);
        TestSupport::ErrorBoxCapture box;
        Database db(backend);
        db.Execute(TestSupport::DictionaryFixtureSql());
        // The fields' numbers come from a sequence, as a dictionary's usually do.
        if (backend != Backend::SQLite)
            db.Execute("drop sequence if exists fmt_fields_seq cascade;\ncreate sequence fmt_fields_seq start 1000;\n"
                       "alter table fmt_fields alter column t_id set default nextval('fmt_fields_seq');\n");
        GridWindow w(db.ConnectionString(), statement);
        const int before = w.RowCount();
        w.Press(Qt::Key_Insert);
        w.Type(statement.contains("fmt_keys") ? "7" : "new");
        w.Press(Qt::Key_Down);
        QCOMPARE(box.Texts(), QStringList());
        QCOMPARE(db.Read(check), Rows({{"2"}}));
        QCOMPARE(w.RowCount(), before + 1);
    }
};

QTEST_MAIN(TestExactValues)
#include "tst_exactvalues.moc"
