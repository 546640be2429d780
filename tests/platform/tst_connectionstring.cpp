/*
 * Checks the text BuildConnectionString makes from a data source, user and password, and what
 * ParseConnectionString reads back. Plain values are compared with the exact text; values holding
 * separators, quotes or edge blanks are sent through both functions, because the way they are
 * quoted matters less than getting them back whole. Strings not made by the builder go through the
 * parser alone. Each data method fills the rows that the test of the same name fetches by column
 * name.
 */
#include "connection/ConnectionString.h"
#include "platform/sql/ConnectionAttributes.h"

#include <QTest>

namespace {

// Indexes both places and given in the round-trip tests, so its order must match the order of
// those two arrays.
enum Slot { DataSource, User, Password };

// Keeps the order of the text and any repeated name, so an attribute smuggled in by a value shows
// up as an extra entry.
QStringList AttributeNames(const QString& connectionString)
{
    QStringList names;
    for (const auto& attribute : ConnectionAttributes::Parse(connectionString))
        names.append(attribute.name);
    return names;
}

} // namespace

class TestConnectionString : public QObject {
    Q_OBJECT
private slots:
    void plainValuesGiveTheExactText_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ORCL" << "scott" << "tiger"
            << "Provider=OraOLEDB.Oracle.1;Password=tiger;Persist Security Info=True;User ID=scott;Data Source=ORCL";
        // Empty values still write their attributes, with nothing after the equals sign.
        QTest::newRow("empty") << "" << "" << ""
            << "Provider=OraOLEDB.Oracle.1;Password=;Persist Security Info=True;User ID=;Data Source=";
        QTest::newRow("inner blanks, Cyrillic, other punctuation") << "bank prod/2.0" << "Иван Петров" << "p@ss w0rd!{x}"
            << "Provider=OraOLEDB.Oracle.1;Password=p@ss w0rd!{x};Persist Security Info=True;User ID=Иван Петров;Data Source=bank prod/2.0";
    }

    void plainValuesGiveTheExactText()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(BuildConnectionString(dataSource, user, password), expected);
    }

    // Each hostile value in each of the three places: it must come back whole, and the
    // string must still hold exactly the five attributes.
    void hostileValuesRoundTrip_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("value");
        const QStringList values = {"x;Provider=evil", "a\"b", " lead", "trail ", "p=q", "\"", "\"quoted\"",
                                    "'single'", "a;b\"c=d ", ";", "\"\";User ID=sys"};
        const char* places[] = {"data source", "user", "password"};
        for (int slot : {DataSource, User, Password})
            for (const QString& value : values)
                QTest::addRow("%s [%s]", places[slot], qPrintable(value)) << slot << value;
    }

    void hostileValuesRoundTrip()
    {
        QFETCH(int, slot);
        QFETCH(QString, value);
        QString given[3] = {"ORCL", "scott", "tiger"};
        given[slot] = value;

        const QString text = BuildConnectionString(given[DataSource], given[User], given[Password]);
        // Comparing the values alone could miss an added attribute. Written bare, the data source
        // "x;Provider=evil" would add a second Provider, making six names instead of five.
        QCOMPARE(AttributeNames(text),
                 QStringList({"Provider", "Password", "Persist Security Info", "User ID", "Data Source"}));
        const ConnectionParameters parsed = ParseConnectionString(text);
        QCOMPARE(parsed.provider, QString("OraOLEDB.Oracle.1"));
        QCOMPARE(parsed.dataSource, given[DataSource]);
        QCOMPARE(parsed.user, given[User]);
        QCOMPARE(parsed.password, given[Password]);
    }

    // Strings written by hand or by an older version: names in any case, quoted values.
    void parserReadsHandWrittenStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("names in another case") << "provider=OraOLEDB.Oracle.1;password=pw;user id=u;DATA SOURCE=ORCL"
                                               << "ORCL" << "u" << "pw";
        // Inside quotes a semicolon does not end the value and a doubled quote stands for one, so
        // "a""b;c" is read as a"b;c.
        QTest::newRow("quoted value with doubled quotes") << "Password=\"a\"\"b;c\";User ID=u;Data Source=d"
                                                          << "d" << "u" << "a\"b;c";
        // The separator at the end adds nothing, and attributes that are not given come back as
        // empty strings.
        QTest::newRow("trailing separator and missing attributes") << "Data Source=ORCL;" << "ORCL" << "" << "";
        // A segment with no equals sign is passed over without disturbing those after it.
        QTest::newRow("segment without a name") << "junk;User ID=u;Data Source=d" << "d" << "u" << "";
    }

    void parserReadsHandWrittenStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, dataSource);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The provider is not compared, since only the first row gives one.
        const ConnectionParameters parsed = ParseConnectionString(text);
        QCOMPARE(parsed.dataSource, dataSource);
        QCOMPARE(parsed.user, user);
        QCOMPARE(parsed.password, password);
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
