#include "browse/Statements.h"
#include "connection/ConnectionString.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "support/TestSupport.h"

#include <QTest>
#include <functional>

using Operation = std::function<void(TADOQuery&)>;
Q_DECLARE_METATYPE(Operation)

namespace {

const QString TableList = TableListStatement();

} // namespace

class TestADOQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        path_ = TestSupport::CreateSqliteDatabase(dir_, TestSupport::DictionaryFixtureSql());
    }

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

        QVERIFY(query.FindNext());
        QVERIFY(query.FindNext());
        QCOMPARE(query.Fields(0)->AsString(), QString("deal"));
        QVERIFY(!query.FindNext());
        QCOMPARE(query.RecNo(), 3);
        QVERIFY(query.FindFirst());
        QCOMPARE(query.Fields(2)->AsInteger(), 2);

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
        try {
            query.Open();
            QFAIL("the statement ran");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
        QVERIFY(!query.Active());
    }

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
        QCOMPARE(query.FindField(name), query.Fields(index));
        if (index >= 0)
            QCOMPARE(query.FieldByName(name), query.Fields(index));
        else
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.FieldByName(name));
    }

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
        Prepare(query, "select " + expression + " v");
        query.Open();
        TField* field = query.Fields(0);
        QCOMPARE(field->AsString(), text);
        if (readsAsInteger)
            QCOMPARE(field->AsInteger(), integer);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, field->AsInteger());
    }

    void noCurrentRowReadsAsZeroAndEmpty()
    {
        TADOQuery query("ADOQuery1");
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
            QCOMPARE(e.Message(), QString("ADOQuery2: Cannot perform this operation on a closed dataset"));
        }
    }

    void openQueryRefusesADifferentConnectionString()
    {
        TADOQuery query("ADOQuery1");
        Prepare(query, TableList);
        query.Open();
        const QString original = query.ConnectionString();
        query.SetConnectionString(original);
        QVERIFY(query.Active());

        const QString other = BuildConnectionString("sqlite:" + path_, "", "");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.SetConnectionString(other));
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
        query.Open();
        query.SQLClear();
        query.SQLAdd("select x from kept");
        query.Open();
        query.Close();
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        query.Open();
        QCOMPARE(query.Fields(0)->AsInteger(), 1);

        query.Close();
        query.SetConnectionString(BuildConnectionString("sqlite:" + path_, "", ""));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
    }

private:
    void Prepare(TADOQuery& query, const QString& sql) const
    {
        query.SetConnectionString(BuildConnectionString(path_, "", ""));
        query.SQLClear();
        query.SQLAdd(sql);
    }

    QTemporaryDir dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestADOQuery)
#include "tst_adoquery.moc"
