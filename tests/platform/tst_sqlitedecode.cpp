/*
 * Runs a decode expression in SQLite through TADOQuery and compares the text and null state of the
 * one value it returns. The setup makes a single database file with a small table of codes, and
 * each query opened later connects to that file by its path. The data function lists expressions
 * with their expected results, and the test of the same name runs once for each. A separate test
 * checks that a call with too few arguments fails when the query is opened.
 */
#include "connection/ConnectionString.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// The type-code mapping of the fields statement, the code itself as the default.
const QString FieldsDecode = QStringLiteral(
    "decode(%1,1,'number(10)',7,'varchar',0,'number(5)',12,'chr(1)',13,'number(3)',25,'money',9,'date',4,'float',10,'time',%1)");

} // namespace

class TestSqliteDecode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without its folder there is nowhere to put the file; a failure here makes Qt Test skip
        // the other tests.
        QVERIFY(dir_.isValid());
        // A column without a declared type keeps each value's own type: integer, real or text.
        path_ = TestSupport::CreateSqliteDatabase(dir_, "create table codes(id integer primary key, code);"
                                                        "insert into codes values (1, 7), (2, 7.0), (3, '7'), (4, null);");
    }

    void decodesLikeOracle_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected"); // as text; a null value reads as empty
        QTest::addColumn<bool>("isNull");

        // The codes here are the search values of FieldsDecode, in another order.
        const QList<std::pair<int, const char*>> known = {{0, "number(5)"}, {1, "number(10)"}, {4, "float"},
            {7, "varchar"}, {9, "date"}, {10, "time"}, {12, "chr(1)"}, {13, "number(3)"}, {25, "money"}};
        for (const auto& [code, name] : known)
            QTest::addRow("type code %d", code) << FieldsDecode.arg(code) << name << false;
        // arg fills both places of %1, so 99 is the value compared and also the default that comes
        // back.
        QTest::newRow("unknown code gives the code") << FieldsDecode.arg(99) << "99" << false;
        QTest::newRow("negative unknown code") << FieldsDecode.arg(-3) << "-3" << false;
        QTest::newRow("no code gives null") << FieldsDecode.arg("null") << "" << true;

        // The subquery stands in both places too. Integer 7, real 7.0 and text '7' must all match
        // the search value 7, whatever type the row holds.
        QTest::newRow("integer column") << FieldsDecode.arg("(select code from codes where id=1)") << "varchar" << false;
        QTest::newRow("real column value") << FieldsDecode.arg("(select code from codes where id=2)") << "varchar" << false;
        QTest::newRow("numeric text column value") << FieldsDecode.arg("(select code from codes where id=3)") << "varchar" << false;
        QTest::newRow("null column value") << FieldsDecode.arg("(select code from codes where id=4)") << "" << true;

        QTest::newRow("no match, no default") << "decode(5, 1, 'one')" << "" << true;
        // Unlike the SQL = operator, where null = null is not true, a null value matches a null
        // search here.
        QTest::newRow("null matches null") << "decode(null, 1, 'one', null, 'none', 'other')" << "none" << false;
        // The pair null, 'none' is passed over, and the unpaired last argument is the default.
        QTest::newRow("null search skips a value") << "decode(1, null, 'none', 'other')" << "other" << false;
        QTest::newRow("first match wins") << "decode(1, 1, 'first', 1, 'second')" << "first" << false;
        QTest::newRow("texts compare exactly") << "decode('abc', 'ABC', 'upper', 'abc', 'lower')" << "lower" << false;
        QTest::newRow("text with a point against a number") << "decode('1.5', 1.5, 'yes', 'no')" << "yes" << false;
        // 0x10 is 16 in hexadecimal, so a conversion that accepted that notation would answer yes.
        QTest::newRow("hexadecimal text is no number") << "decode('0x10', 16, 'yes', 'no')" << "no" << false;
        QTest::newRow("number prefix is no number") << "decode('1.5abc', 1.5, 'yes', 'no')" << "no" << false;
        // Found by the fuzzer: an empty value has no bytes to point at, and comparing them
        // through a null pointer is undefined (the sanitized run stops on it).
        QTest::newRow("empty blobs match") << "decode(x'', x'', 'same', 'different')" << "same" << false;
        QTest::newRow("empty texts match") << "decode('', '', 'same', 'different')" << "same" << false;
        // The first number is 2^53 + 1, which a double rounds to the second; comparing through
        // doubles would find them the same.
        QTest::newRow("big integers compare exactly")
            << "decode(9007199254740993, 9007199254740992, 'same', 'different')" << "different" << false;
    }

    void decodesLikeOracle()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QFETCH(bool, isNull);
        TADOQuery query("ADOQuery2");
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        query.SQLAdd("select " + expression + " v");
        query.Open();
        QCOMPARE(query.RecordCount(), 1);
        QCOMPARE(query.Fields(0)->AsString(), expected);
        // A null reads as empty text, so the text alone could not tell it from an empty string.
        QCOMPARE(query.Fields(0)->IsNull(), isNull);
    }

    void tooFewArgumentsFail()
    {
        TADOQuery query("ADOQuery2");
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        // One search value without a result is a call of two arguments, one short of a pair.
        query.SQLAdd("select decode(1, 1) v");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
        QVERIFY(!query.Active());
    }

private:
    // Removes the folder when the test object goes, so path_ stays usable through all the tests.
    QTemporaryDir dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestSqliteDecode)
#include "tst_sqlitedecode.moc"
