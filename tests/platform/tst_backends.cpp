/*
 * Runs TADOQuery against real databases and checks that values, field names, errors and logins
 * come out alike whichever driver carries them. initTestCase loads one fixture into the SQLite
 * file, the PostgreSQL server and the SQLite database behind ODBC, and creates a login role that
 * cleanupTestCase drops. The _data functions pair connection strings with expected results; the
 * tests open mostly through OpenError, which turns an exception into text, so that success is an
 * empty string. The tests of long values and control characters build their own tables through
 * EditingTest::Database, and the COPY decoder is tested without a database.
 */
#include "browse/Statements.h"
#include "connection/ConnectionString.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/sql/postgres/PostgresValues.h"
#include "support/EditingFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <algorithm>

// The same dictionary through each backend: a SQLite file, the PostgreSQL server through
// QPSQL, and the same server through an ODBC data source (psqlODBC).

namespace {

using Rows = QList<QStringList>;

// Two routes to the same PostgreSQL server. Data rows carry the value as an int, and the tests
// cast it back.
enum Server { QPSQL, ODBC };

// Hands user and password over unescaped, so the tests of odd names and passwords also exercise
// how BuildConnectionString packs them.
QString ServerConnectionString(Server server, const QString& user, const QString& password)
{
    return BuildConnectionString(server == QPSQL ? TestSupport::PostgresUrl() : TestSupport::OdbcDataSource(),
                                 user, password);
}

// Doubles the single quotes, so qu'ote"s becomes 'qu''ote"s'. The argument is taken by value
// because replace changes it in place.
QString QuotedLiteral(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Inside double quotes PostgreSQL keeps blanks, braces and letter case, so a role can be created
// under exactly the name a test logs in with.
QString QuotedIdentifier(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Moves the query's cursor and leaves it on the last row. A result without rows gives an empty
// list, since FindFirst returns false.
Rows ReadAll(TADOQuery& query)
{
    Rows rows;
    for (bool more = query.FindFirst(); more; more = query.FindNext()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.append(query.Fields(i)->AsString());
        rows.append(row);
    }
    return rows;
}

// The message of the error that opening raises; empty when it opens.
QString OpenError(TADOQuery& query)
{
    try {
        query.Open();
        return {};
    } catch (const EDatabaseError& e) {
        return e.Message().isEmpty() ? QStringLiteral("(an error without text)") : e.Message();
    }
}

} // namespace

class TestBackends : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        sqlitePath_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
        TestSupport::ExecutePostgres(TestSupport::DictionaryFixtureSql());
        TestSupport::ExecuteSqlite(TestSupport::OdbcSqlitePath(), TestSupport::DictionaryFixtureSql());
        // The process number keeps two runs against one server at the same time from changing each
        // other's role. Lower-case letters, digits and underscores need no quoting in SQL.
        role_ = QStringLiteral("dictview_credentials_%1").arg(QCoreApplication::applicationPid());
        // Process numbers come round again, so a role left by a run that was cut short may have
        // this name.
        TestSupport::ExecutePostgres(QStringLiteral("drop role if exists %1;\ncreate role %1 login;\n").arg(role_));
    }

    void cleanupTestCase()
    {
        // QtTest calls this even after a failed initTestCase. If that stopped before the role got
        // its name, there is nothing to drop.
        if (!role_.isEmpty())
            TestSupport::ExecutePostgres(QStringLiteral("drop role if exists %1;\n").arg(role_));
    }

    void dictionaryStatementsRunOnEveryBackend_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("ordered");

        const QStringList tableColumns = {"Наименование", "Описание", "Номер"};
        // In the order of the names, as the statement must return them, so this table is compared
        // row by row as it comes.
        const Rows tables = {{"acc_account", "Лицевые счета", "2"}, {"cl_client", "Клиенты", "1"}, {"deal", "Сделки", "3"}};
        const QStringList fieldColumns = {"Наименование", "Описание", "Тип", "Размер", "Смещение"};
        // Each offset is the one before plus its size: 0 + 25 = 25, 25 + 8 = 33, 33 + 4 = 37, 37 +
        // 2 = 39. The types include a plain number, 99, and an empty one, which must come through
        // alike on each backend.
        const Rows fields = {{"t_account", "Номер счета", "varchar", "25", "0"}, {"t_rest", "Остаток", "money", "8", "25"},
                             {"t_open", "Дата открытия", "date", "4", "33"}, {"t_kind", "Вид счета", "99", "2", "37"},
                             {"t_note", "Примечание", "", "10", "39"}};
        const QStringList keyColumns = {"Ключ", "Поле"};
        // The last row is a key part whose field name is empty; the statement must keep it and not
        // drop it.
        const Rows keys = {{"0", "t_account"}, {"1", "t_open"}, {"1", ""}};

        // The SQLite ODBC data source has decode from the extension it loads.
        for (const auto& [backend, connectionString] : Backends()) {
            // Three statements over four backends make 12 rows.
            QTest::addRow("%s: table list", backend)
                << connectionString << TableListStatement() << tableColumns << tables << true;
            QTest::addRow("%s: fields", backend)
                << connectionString << FieldsStatement(2) << fieldColumns << fields << false;
            QTest::addRow("%s: keys", backend) << connectionString << KeysStatement(2) << keyColumns << keys << false;
        }
    }

    // Compares names, lookup, count and contents in that order, so a failure points at the first
    // layer that differs.
    void dictionaryStatementsRunOnEveryBackend()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, statement);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        QFETCH(bool, ordered);

        TADOQuery query("ADOQuery1");
        query.SetConnectionString(connectionString);
        query.SQLAdd(statement);
        // Comparing with an empty string puts the driver's own message into the report when the
        // statement fails.
        QCOMPARE(OpenError(query), QString());

        QStringList names;
        for (int i = 0; i < query.FieldCount(); ++i)
            names.append(query.Fields(i)->FieldName());
        QCOMPARE(names, columns);
        // The names were found equal to columns above, so indexing columns by field number stays
        // in range. The lookup must ignore case for Cyrillic letters whatever case the backend
        // returned.
        for (int i = 0; i < query.FieldCount(); ++i) {
            QCOMPARE(query.FieldByName(columns[i].toUpper()), query.Fields(i));
            QCOMPARE(query.FieldByName(columns[i].toLower()), query.Fields(i));
        }

        QCOMPARE(query.RecordCount(), rows.size());
        Rows read = ReadAll(query);
        // Fields and keys are compared as sets of rows: both sides are sorted, because their order
        // isn't part of the expectation.
        if (!ordered) {
            std::sort(read.begin(), read.end());
            std::sort(rows.begin(), rows.end());
        }
        QCOMPARE(read, rows);
    }

    // A number column (numeric(18,2) on the server), an integer, a null and two texts.
    void valuesReadAsTextAndInteger_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readsAsInteger");
        QTest::addColumn<int>("integer");
        for (const auto& [backend, connectionString] : Backends()) {
            // 1500.25 keeps its fraction as text and rounds to 1500 as an integer, also where the
            // server sends a numeric.
            QTest::addRow("%s: numeric", backend) << connectionString << "t_rest" << "1500.25" << true << 1500;
            QTest::addRow("%s: integer", backend) << connectionString << "t_kind" << "1" << true << 1;
            QTest::addRow("%s: null", backend) << connectionString << "t_note" << "" << true << 0;
            QTest::addRow("%s: date text", backend) << connectionString << "t_open" << "2024-01-15" << false << 0;
            // Twenty digits are far beyond 32 bits, so AsInteger must throw and not return a cut
            // number.
            QTest::addRow("%s: long digit text", backend) << connectionString << "t_account" << "40702810000000000001" << false << 0;
        }
    }

    void valuesReadAsTextAndInteger()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, readsAsInteger);
        QFETCH(int, integer);
        TADOQuery query("ADOQuery4");
        query.SetConnectionString(connectionString);
        query.SQLAdd("select * from acc_account");
        query.Open();
        // Open leaves the first row current, so the field reads that row without a FindFirst.
        TField* field = query.FieldByName(column);
        QCOMPARE(field->AsString(), text);
        if (readsAsInteger)
            QCOMPARE(field->AsInteger(), integer);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, field->AsInteger());
    }

    // A hostile password is hidden; a short or common-word one leaves the words of the
    // message that merely contain it alone.
    void wrongPasswordErrorHoldsNoPassword_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<bool>("readable");
        for (Server server : {QPSQL, ODBC}) {
            const char* name = server == QPSQL ? "QPSQL" : "ODBC";
            // The semicolon, brace and equals sign have meaning in a connection string, so this
            // password also tries how it is quoted on the way to the driver.
            QTest::addRow("%s, hostile", name) << int(server) << "Wr0ng;Pass}word=" << false;
            // Masking every "a" would spoil words such as "password" and "authentication", so this
            // row expects no mask at all.
            QTest::addRow("%s, one letter", name) << int(server) << "a" << true;
            QTest::addRow("%s, common word", name) << int(server) << "server" << true;
        }
    }

    void wrongPasswordErrorHoldsNoPassword()
    {
        QFETCH(int, server);
        QFETCH(QString, wrong);
        QFETCH(bool, readable);
        const QString connectionString = ServerConnectionString(Server(server), TestSupport::PostgresUser(), wrong);
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(connectionString);
        query.SQLAdd(TableListStatement());
        const QString error = OpenError(query);
        QVERIFY(!query.Active());
        // Proves that the wrong password got as far as the server; a failure to connect would make
        // the checks below pass for nothing.
        QVERIFY2(error.contains("password authentication failed"), qPrintable(error));
        // For an ordinary word, *** in the message would mean that part of the wording was masked.
        // For the hostile one, "Wr0ng" is looked for as well, since a password cut at its
        // semicolon would leave that piece behind.
        if (readable)
            QVERIFY2(!error.contains("***"), qPrintable(error));
        else
            QVERIFY2(!error.contains(wrong) && !error.contains("Wr0ng"), qPrintable(error));
        QVERIFY2(!error.contains(connectionString) && !error.contains("Password="), qPrintable(error));
    }

    // Each password set on a role of our own, then used to log in: it must reach the server
    // exactly as typed, and a wrong one must still fail.
    void passwordsReachTheServerIntact_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("password");
        // Besides separators, braces, quotes, outer blanks and Cyrillic, there is a+b%41c: read as
        // part of a URL, %41 would turn into "A" and the login would fail.
        const QStringList passwords = {"p;w}d{x=y", "{braced}", "a+b%41c", " lead and trail ", "qu'ote\"s",
                                       "пароль"};
        for (Server server : {QPSQL, ODBC})
            for (const QString& password : passwords)
                QTest::addRow("%s [%s]", server == QPSQL ? "QPSQL" : "ODBC", qPrintable(password)) << int(server) << password;
    }

    void passwordsReachTheServerIntact()
    {
        QFETCH(int, server);
        QFETCH(QString, password);
        // Replaces the password the previous row set, so the rows can share one role and run in
        // any order.
        TestSupport::ExecutePostgres(QStringLiteral("alter role %1 password %2;\n").arg(role_, QuotedLiteral(password)));

        TADOQuery query("ADOQuery1");
        query.SetConnectionString(ServerConnectionString(Server(server), role_, password));
        query.SQLAdd("select current_user u");
        QCOMPARE(OpenError(query), QString());
        // Shows that the session belongs to the test's role and not to some default user.
        QCOMPARE(query.Fields(0)->AsString(), role_);

        // Needed before the next line, since an open query refuses a different connection string.
        query.Close();
        // The second login must fail. If it passed, the server wouldn't be checking this role's
        // password and the success above would prove nothing.
        query.SetConnectionString(ServerConnectionString(Server(server), role_, password + "x"));
        const QString error = OpenError(query);
        QVERIFY(!error.isEmpty());
        // Trimmed, so that " lead and trail " is also found if the message shows it without its
        // outer blanks.
        QVERIFY2(!error.contains(password.trimmed()), qPrintable(error));
    }

    // A user name that looks like more attributes stays one name, so the login fails
    // instead of reaching another database.
    void userNameCannotAddAttributes_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("user");
        const QString user = TestSupport::PostgresUser();
        // Each name tries to end its own value in the syntax of its route: a semicolon, then a
        // closing brace for ODBC, and a single quote for the key='value' form that libpq reads.
        QTest::newRow("ODBC") << int(ODBC) << user + ";Database=postgres";
        QTest::newRow("ODBC, braces") << int(ODBC) << user + "};Database={postgres";
        QTest::newRow("QPSQL") << int(QPSQL) << user + "' dbname='postgres";
    }

    void userNameCannotAddAttributes()
    {
        QFETCH(int, server);
        QFETCH(QString, user);
        TADOQuery query("ADOQuery1");
        // The password is the right one, so a login that fails can be put down to the name.
        query.SetConnectionString(ServerConnectionString(Server(server), user, TestSupport::PostgresPassword()));
        query.SQLAdd("select current_database() d");
        const QString error = OpenError(query);
        // If the login does succeed, the report names the database that was reached.
        QVERIFY2(!error.isEmpty(), qPrintable("connected to " + (query.Active() ? query.Fields(0)->AsString() : QString())));
    }

    // Names the ODBC connection string can carry log in as exactly that role; the others are
    // refused before connecting, never sent in a mangled form.
    void odbcUserNamesLogInOrAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means that the login must work. Otherwise the text is the part of the
        // message that names the character at fault.
        QTest::newRow("equals sign") << "we=ird" << "";
        QTest::newRow("leading blank") << " lead" << "";
        QTest::newRow("trailing blank") << "trail " << "";
        QTest::newRow("semicolon") << "we;ird" << "cannot contain \";\"";
        QTest::newRow("braces") << "{u}" << "cannot contain \"{\"";
        QTest::newRow("closing brace") << "u}" << "cannot contain \"}\"";
    }

    void odbcUserNamesLogInOrAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, refusal);
        // The role exists under exactly this name even for the refused ones, so a refusal can't
        // come from a missing role.
        const QString role = QuotedIdentifier(user);
        TestSupport::ExecutePostgres(QStringLiteral("drop role if exists %1;\ncreate role %1 login password 'pw';\n").arg(role));
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(ServerConnectionString(ODBC, user, "pw"));
        query.SQLAdd("select current_user u");
        const QString error = OpenError(query);
        // Dropped before the checks, because a failing QCOMPARE or QVERIFY2 returns from the test
        // and would leave the role on the server.
        TestSupport::ExecutePostgres(QStringLiteral("drop role %1;\n").arg(role));
        if (refusal.isEmpty()) {
            QCOMPARE(error, QString());
            QCOMPARE(query.Fields(0)->AsString(), user);
        } else {
            // The wording is the query's own and not the server's, which shows that the name was
            // turned down before a login was tried.
            QVERIFY2(error.startsWith("Invalid user name") && error.contains(refusal), qPrintable(error));
        }
    }

    // User and password come from the string's own attributes, whatever the address holds.
    void postgresAddressGivesOnlyServerAndDatabase()
    {
        QUrl url(TestSupport::PostgresUrl());
        // If the address's query part were passed on, the login would be tried as intruder or end
        // up in the database postgres, and a check below would fail.
        url.setQuery("user=intruder&password=intruder-pw&dbname=postgres&sslmode=disable");
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(url.toString(), TestSupport::PostgresUser(),
                                                        TestSupport::PostgresPassword()));
        query.SQLAdd("select current_user u, current_database() d");
        QCOMPARE(OpenError(query), QString());
        QCOMPARE(query.Fields(0)->AsString(), TestSupport::PostgresUser());
        // The path of the address is "/name", and mid(1) takes off the slash.
        QCOMPARE(query.Fields(1)->AsString(), QUrl(TestSupport::PostgresUrl()).path().mid(1));
    }

    // A user or password in the address is refused before connecting, and never echoed.
    void postgresAddressWithCredentialsIsRefused()
    {
        QUrl url(TestSupport::PostgresUrl());
        url.setUserName(TestSupport::PostgresUser());
        // An unusual word, so finding it in the message can only mean that the address was echoed.
        url.setPassword("address-pw");
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(url.toString(), TestSupport::PostgresUser(),
                                                        TestSupport::PostgresPassword()));
        query.SQLAdd("select 1");
        const QString error = OpenError(query);
        QVERIFY2(error.contains("type the user and password into the dialog"), qPrintable(error));
        QVERIFY(!error.contains("address-pw"));
        QVERIFY(!query.Active());
    }

    // Values at every length near where a driver's buffer for them may end, in ASCII and
    // with a character of two UTF-8 bytes or of two UTF-16 units across that end, among
    // more rows than one fetch takes: each reads back whole, in its own row, and no row is
    // lost or shifted.
    void valuesAtTheEdgesOfTheirBuffersReadWhole_data()
    {
        using EditingTest::Backend;
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("type");
        // SQLite doesn't enforce a declared length or type, so a varchar(10) or integer column can
        // hold thousands of characters. The ODBC rows therefore give the driver declared sizes far
        // below the real ones.
        QTest::addRow("sqlite: varchar(10)") << Backend::SQLite << "varchar(10)";
        QTest::addRow("odbc-sqlite: varchar(10)") << Backend::OdbcSqlite << "varchar(10)";
        QTest::addRow("odbc-sqlite: integer") << Backend::OdbcSqlite << "integer";
        QTest::addRow("odbc-sqlite: numeric(5,2)") << Backend::OdbcSqlite << "numeric(5,2)";
        QTest::addRow("odbc-sqlite: text") << Backend::OdbcSqlite << "text";
        // PostgreSQL would reject a value longer than a declared length, so these types have none.
        for (Backend b : {Backend::QPSQL, Backend::ODBC})
            for (const char* type : {"varchar", "text"})
                QTest::addRow("%s: %s", EditingTest::BackendName(b), type) << b << type;
    }

    void valuesAtTheEdgesOfTheirBuffersReadWhole()
    {
        QFETCH(EditingTest::Backend, backend);
        QFETCH(QString, type);
        constexpr int RowCount = 1300;
        EditingTest::Database db(backend);
        const bool postgres = backend == EditingTest::Backend::QPSQL || backend == EditingTest::Backend::ODBC;
        // The column after v shows whether an overlong value spilled into its neighbour or shifted
        // the row.
        db.Execute(QStringLiteral("drop table if exists edge_value;\n"
                                  "create table edge_value(k integer primary key, v %1, after varchar(10));\n")
                       .arg(type));
        // Both forms number the rows from 1 to RowCount; SQLite gets a recursive query, since
        // generate_series isn't built into its library. The leading "r" keeps the values text even
        // in an integer or numeric column, where SQLite would turn bare digits into numbers.
        db.Execute(postgres ? QStringLiteral("insert into edge_value select k, 'r' || k, 'a' || k "
                                             "from generate_series(1, %1) k;\n").arg(RowCount)
                            : QStringLiteral("with recursive s(k) as (select 1 union all select k + 1 from s "
                                             "where k < %1) insert into edge_value select k, 'r' || k, 'a' || k "
                                             "from s;\n").arg(RowCount));
        // Lengths count UTF-16 units, and the last character takes its share of them: at length
        // 64, "ж" follows 63 letters and makes 65 bytes of UTF-8, while the emoji, two units long,
        // follows 62 and makes 66. A value wholly of "ж" makes 128.
        QStringList edges;
        for (int length : {62, 63, 64, 65, 126, 127, 128, 129, 254, 255, 256, 509, 510, 511, 512, 1023, 1024,
                           2046, 2047, 2048, 2049, 4000, 4001, 8191})
            for (const QString& last : {QStringLiteral("x"), QStringLiteral("ж"), QStringLiteral("😀")})
                edges << QString(length - last.size(), u'a') + last << QString(length, u'ж');
        // The value made wholly of "ж" doesn't depend on the last character, so it was added three
        // times for each length. Of 144 values 96 remain.
        edges.removeDuplicates();
        // Starts with the generated text for each row; the updates below overwrite the entries
        // they touch, so the untouched rows are checked as well.
        QMap<int, QString> expected;
        for (int k = 1; k <= RowCount; ++k)
            expected[k] = "r" + QString::number(k);
        // Spread over the rows, so some fill the start, the middle and the end of a fetch.
        QSqlQuery update(db.Connection());
        // Bound values spare the long texts any quoting. They go in by position, v first and then
        // k.
        QVERIFY(update.prepare("update edge_value set v = ? where k = ?"));
        for (int i = 0; i < edges.size(); ++i) {
            // Steps of seven give rows 1, 8, 15 and so on up to 1 + 95 * 7 = 666, within the 1300.
            // A longer list of lengths must keep the last row below RowCount.
            const int k = 1 + i * 7;
            update.addBindValue(edges[i]);
            update.addBindValue(k);
            QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
            // Releases the statement so that it can be bound and run again.
            update.finish();
            expected[k] = edges[i];
        }

        TADOQuery query("ADOQuery1");
        query.SetConnectionString(db.ConnectionString());
        query.SQLAdd("select k, v, after from edge_value order by k");
        QCOMPARE(OpenError(query), QString());
        QCOMPARE(query.RecordCount(), RowCount);
        int k = 0;
        for (bool more = query.FindFirst(); more; more = query.FindNext()) {
            // The keys run from 1 without gaps and the result is ordered by them, so the loop
            // count is also the expected key; a lost or repeated row shows at once.
            ++k;
            QCOMPARE(query.Fields(0)->AsString(), QString::number(k));
            const QString v = query.Fields(1)->AsString();
            // Reports lengths and not contents, which run to thousands of characters.
            QVERIFY2(v == expected[k], qPrintable(QStringLiteral("row %1: %2 characters, expected %3")
                                                      .arg(k).arg(v.size()).arg(expected[k].size())));
            QCOMPARE(query.Fields(2)->AsString(), "a" + QString::number(k));
        }
        QCOMPARE(k, RowCount);
    }

    // Every escape that COPY's text format has, as the server reads it back.
    void copyTextEscapesDecodeExactly_data()
    {
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << QByteArray("a b") << QByteArray("a b");
        QTest::newRow("controls") << QByteArray(R"(\b\f\n\r\t\v)") << QByteArray("\b\f\n\r\t\v");
        QTest::newRow("backslash") << QByteArray(R"(a\\b\\)") << QByteArray(R"(a\b\)");
        // An octal escape takes at most three digits: \101 is "A", and \0011 is the byte 1
        // followed by the digit "1".
        QTest::newRow("octal, three digits") << QByteArray(R"(\101\0011)") << QByteArray("A\001" "1");
        // 8 is no octal digit, so \18 ends after the 1 and gives the byte 1 and then "8". The
        // expected literal is split for the sake of the C++ compiler's own escapes.
        QTest::newRow("octal, fewer digits") << QByteArray(R"(\1x\18\7)") << QByteArray("\001x\001" "8\007");
        // 320 and 266 in octal are the bytes D0 and B6, the UTF-8 form of "ж", so the escapes must
        // be decoded as bytes before the text is.
        QTest::newRow("octal, high byte") << QByteArray(R"(\320\266)") << QByteArray("ж");
        // One or two hex digits count, in either case: \x4g is the byte 4 and then "g", and \xfF
        // is the byte 255.
        QTest::newRow("hex") << QByteArray(R"(\x41\x4g\xfF)") << QByteArray("A\004g\xff");
        // Without a hex digit after it, the x is an ordinary character and just the backslash
        // goes.
        QTest::newRow("hex without digits") << QByteArray(R"(\xg\x)") << QByteArray("xgx");
        // A backslash before any other character is dropped. \N and \. have a meaning of their own
        // to COPY, but not inside a longer value, where they give "N" and ".".
        QTest::newRow("other characters") << QByteArray(R"(\q\N\.\ж)") << QByteArray("qN.ж");
        // Nothing follows the last backslash, so it stays, and the decoder must not read past the
        // end.
        QTest::newRow("trailing backslash") << QByteArray(R"(a\)") << QByteArray(R"(a\)");
    }

    void copyTextEscapesDecodeExactly()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QByteArray, value);
        QByteArray out;
        // Compared as bytes, since a decoded value such as the byte 255 need not be valid UTF-8.
        QCOMPARE(PostgresValues::CopyUnescaped(escaped, out).toByteArray(), value);
    }

    // Every character a text can hold below 128, alone and all in one value, reads back as
    // stored through each backend, the streamed load included.
    void controlCharactersReadBack_data()
    {
        using EditingTest::Backend;
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("incremental");
        for (Backend b : {Backend::SQLite, Backend::OdbcSqlite, Backend::QPSQL, Backend::ODBC})
            QTest::addRow("%s", EditingTest::BackendName(b)) << b << false;
        // The same backend again with the streamed load, which takes the rows in while events are
        // processed.
        QTest::newRow("qpsql incremental") << Backend::QPSQL << true;
    }

    void controlCharactersReadBack()
    {
        QFETCH(EditingTest::Backend, backend);
        QFETCH(bool, incremental);
        EditingTest::Database db(backend);
        db.Execute("drop table if exists control_text;\ncreate table control_text(k integer, v varchar(200));\n");
        QStringList values;
        // Starts at 1 because PostgreSQL can't store a zero character in text.
        for (char16_t c = 1; c < 128; ++c)
            values << QString(QChar(c));
        // Adds the 127 characters joined, which fit varchar(200), and then two texts that look
        // like COPY's marks for null and for the end of the data. That makes 130 rows.
        values << values.join(QString()) << "\\N" << "\\.";
        QSqlQuery insert(db.Connection());
        QVERIFY(insert.prepare("insert into control_text values (?, ?)"));
        for (int k = 0; k < values.size(); ++k) {
            // The position in the list is the key, so ordering by k gives the values back in the
            // order of the list.
            insert.addBindValue(k);
            insert.addBindValue(values[k]);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(db.ConnectionString());
        query.SetIncremental(incremental);
        query.SQLAdd("select v, k from control_text order by k");
        QCOMPARE(OpenError(query), QString());
        // A streamed load may still be running when Open returns. Without this loop the reading
        // below could see just the first part of the rows.
        while (query.Loading())
            QCoreApplication::processEvents();
        QStringList read;
        for (bool more = query.FindFirst(); more; more = query.FindNext())
            read << query.Fields(0)->AsString();
        // The whole list is compared, so a value that was split in two, dropped or read as null
        // fails here.
        QCOMPARE(read, values);
    }

private:
    // Needs sqlitePath_, so it can't be called before initTestCase has run; QtTest calls the _data
    // functions after it. The names are string literals, so the pointers stay valid after the list
    // is gone.
    QList<std::pair<const char*, QString>> Backends() const
    {
        return {{"SQLite", BuildConnectionString(sqlitePath_, "", "")},
                {"QPSQL", ServerConnectionString(QPSQL, TestSupport::PostgresUser(), TestSupport::PostgresPassword())},
                {"ODBC", ServerConnectionString(ODBC, TestSupport::PostgresUser(), TestSupport::PostgresPassword())},
                {"ODBC-SQLite", BuildConnectionString(TestSupport::OdbcSqliteDataSource(), "", "")}};
    }

    // Holds the SQLite file and deletes it with the directory when the test object is destroyed.
    QTemporaryDir dir_;
    QString sqlitePath_;
    // Empty until initTestCase names the role, which is how cleanupTestCase knows whether there
    // may be one to drop.
    QString role_;
};

// Makes a QCoreApplication, which is enough for Qt's SQL drivers and for the event processing in
// the streamed load, so no display is needed.
QTEST_GUILESS_MAIN(TestBackends)
#include "tst_backends.moc"
