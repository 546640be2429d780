/*
 * Checks how a data source is turned into a database driver, which sources are refused, and how a
 * password is masked in messages. The masking and the choice of driver are tested by direct calls.
 * Refusals are also driven through TADOQuery, from BuildConnectionString to Open, so they are seen
 * to reach the caller as EDatabaseError. No test needs a running server: the queries opened here
 * are all expected to fail.
 */
#include "connection/ConnectionString.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/sql/DataSources.h"
#include "platform/sql/DatabaseErrors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using DataSources::Kind;

class TestDatabaseBackend : public QObject {
    Q_OBJECT
private slots:
    // A password that is also an ordinary word or letter must not blot out the message around it,
    // so what stands next to each match decides whether it is masked.
    void passwordIsMaskedWhereItStandsAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("masked");
        const QString failed = QStringLiteral("password authentication failed for user \"a\"");
        // The letter "a" also occurs in "password", "authentication" and "failed"; only the one
        // between quotes is replaced.
        QTest::newRow("one letter inside words") << failed << "a" << "password authentication failed for user \"***\"";
        // Between two blanks "server" is left as part of the sentence, and "servers" merely begins
        // with it. The next two rows mask the same word after a quote or an equals sign.
        QTest::newRow("common word as a word of the message") << "connection to server at \"h\": servers down"
                                                            << "server" << "connection to server at \"h\": servers down";
        QTest::newRow("common word quoted") << "bad password \"server\"" << "server" << "bad password \"***\"";
        QTest::newRow("after an equals sign") << "PWD=server;UID=u" << "server" << "PWD=***;UID=u";
        QTest::newRow("echoed whole") << "bad password s3cret" << "s3cret" << "bad password ***";
        QTest::newRow("at both ends") << "p1 x p1" << "p1" << "*** x ***";
        QTest::newRow("punctuation edges mask inside words") << "user-x;y=" << "x;y=" << "user-***";
        // The password is matched as literal text, not as a pattern.
        QTest::newRow("regular expression characters") << "got .*( here" << ".*(" << "got *** here";
        // Each "ab" touches a letter of the other, so neither stands alone and the text stays as
        // it is.
        QTest::newRow("repeated without gap") << "abab" << "ab" << "abab";
        // Letters beyond ASCII count as parts of words too: the digit keeps "пароль1" whole, while
        // the colon and the quotes let the other two be masked.
        QTest::newRow("Cyrillic word") << "пароль: пароль1 'пароль'" << "пароль" << "***: пароль1 '***'";
        // An empty password occurs at every position of a text, so it must leave the text
        // untouched.
        QTest::newRow("empty password") << "text" << "" << "text";
    }

    void passwordIsMaskedWhereItStandsAlone()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, masked);
        QCOMPARE(DatabaseErrors::MaskPassword(text, password), masked);
    }

    // A prefix or a suffix picks SQLite or PostgreSQL, in capitals as well for the SQLite forms; a
    // name with neither, even an empty one, falls to ODBC.
    void dataSourceChoosesTheDriver_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("sqlite prefix, no suffix") << "sqlite:/srv/dict" << Kind::SQLite;
        QTest::newRow("prefix in capitals") << "SQLite:dict" << Kind::SQLite;
        QTest::newRow(".db") << "demo/dict.db" << Kind::SQLite;
        QTest::newRow(".sqlite") << "dict.sqlite" << Kind::SQLite;
        QTest::newRow(".SQLITE3 in capitals") << "/data/DICT.SQLITE3" << Kind::SQLite;
        QTest::newRow("postgresql url") << "postgresql://db.example:5433/bank?sslmode=require" << Kind::PostgreSQL;
        QTest::newRow("postgres url") << "postgres://db.example/bank" << Kind::PostgreSQL;
        QTest::newRow("odbc name") << "ORCL" << Kind::ODBC;
        QTest::newRow("odbc name with blanks and dots") << "Bank Prod 2.0" << Kind::ODBC;
        // The suffix counts only at the very end, so ".db" followed by ".old" does not make this a
        // SQLite file.
        QTest::newRow("suffix only inside the name") << "dict.db.old" << Kind::ODBC;
        QTest::newRow("empty") << "" << Kind::ODBC;
    }

    void dataSourceChoosesTheDriver()
    {
        QFETCH(QString, dataSource);
        QFETCH(Kind, kind);
        const DataSources::Target target = DataSources::Choose(dataSource);
        QCOMPARE(target.kind, kind);
        // The location is the source unchanged: for "sqlite:/srv/dict" it still carries the
        // prefix, so whoever uses it has to allow for that.
        QCOMPARE(target.location, dataSource);
    }

    // Qt's ODBC driver takes a name holding "DRIVER=" or ".dsn" as a connection string or a
    // file data source of its own, which could load any driver library.
    void odbcNamesThatCouldAddAttributesAreRefused_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::newRow("driver library") << "DRIVER=/tmp/evil.so";
        QTest::newRow("server attribute") << "SERVER=evil";
        QTest::newRow("second attribute") << "ORCL;UID=sys";
        QTest::newRow("opening brace") << "{ORCL";
        QTest::newRow("closing brace") << "ORCL}";
        QTest::newRow("file data source") << "prod.dsn";
        QTest::newRow("file data source in capitals") << "/tmp/PROD.DSN";
    }

    void odbcNamesThatCouldAddAttributesAreRefused()
    {
        QFETCH(QString, dataSource);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, DataSources::Choose(dataSource));
        // The same name again by the path a caller takes, to show that Open passes the refusal on
        // and leaves the query inactive.
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(dataSource, "u", "p"));
        query.SQLAdd("select 1");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
        QVERIFY(!query.Active());
    }

    // SQLite can create a file that is not there when it opens it, which would turn a mistyped
    // path into an empty database. Each row must fail and leave the folder as it was.
    void missingSqliteFileIsRefusedAndNotCreated_data()
    {
        QTest::addColumn<QString>("relativeSource"); // below a fresh empty folder
        QTest::newRow("suffix") << "dict.db";
        QTest::newRow("prefix") << "sqlite:dict";
        QTest::newRow("missing folder") << "no/such/dict.sqlite";
        // Read as a URI, mode=rwc would ask SQLite to create the file; here the question mark and
        // what follows belong to the file name.
        QTest::newRow("URI parameters in the name") << "dict.db?mode=rwc";
        QTest::newRow("a folder, not a file") << "folder.db";
    }

    void missingSqliteFileIsRefusedAndNotCreated()
    {
        QFETCH(QString, relativeSource);
        QTemporaryDir dir;
        // Made for every row, not just the one that opens it, so the listing at the end has the
        // same single entry each time.
        QVERIFY(QDir(dir.path()).mkdir("folder.db"));
        const bool prefixed = relativeSource.startsWith("sqlite:");
        // The prefix has to come off before the folder is put in front and go back on afterwards:
        // "sqlite:dict" becomes "sqlite:", the folder's path, then "/dict". The 7 is the length of
        // "sqlite:".
        const QString path = dir.filePath(prefixed ? relativeSource.mid(7) : relativeSource);
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(prefixed ? "sqlite:" + path : path, "", ""));
        query.SQLAdd("select 1");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
        // Hidden entries are listed too, so a stray file of any name fails the comparison, as
        // would a created folder "no".
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList("folder.db"));
    }

    // The address gives the server and the database, nothing else; refused before connecting.
    void unusablePostgresAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("message");
        QTest::newRow("no host") << "postgresql:///bank" << "Invalid PostgreSQL address: expected postgresql://host[:port]/database";
        QTest::newRow("misspelt sslmode") << "postgresql://127.0.0.1:1/bank?sslmode=requrie"
                                          << "Invalid PostgreSQL address: unknown sslmode \"requrie\"";
    }

    void unusablePostgresAddressesAreRefused()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, message);
        TADOQuery query("ADOQuery1");
        query.SetConnectionString(BuildConnectionString(dataSource, "u", "p"));
        query.SQLAdd("select 1");
        // Checking the exception's type would not be enough, since a failed connection could raise
        // the same one. The exact message shows that the address itself was refused.
        try {
            query.Open();
            QFAIL("the address was accepted");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseBackend)
#include "tst_databasebackend.moc"
