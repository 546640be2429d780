/*
 * Pins down the exact text of the statements that browsing sends and the rule for table names that
 * may go into them. The field and key statements are a fixed prefix followed by a format number in
 * plain decimal. The content statement takes a table name as part of its SQL text, so the name
 * must first pass the rule: one or two parts joined by a dot, with blanks around it dropped. No
 * database is needed, as only strings are compared.
 */
#include "browse/Statements.h"
#include "browse/TableNameRule.h"
#include "platform/core/Exceptions.h"

#include <QTest>
#include <limits>

// The statement prefixes as the database must receive them, written out whole.
static const QString FieldsPrefix = QStringLiteral(
    "select t_name Наименование,t_comment Описание,decode(t_type,1,'number(10)',7,'varchar',0,'number(5)',12,'chr(1)',13,'number(3)',25,'money',9,'date',4,'float',10,'time',t_type) Тип,t_size Размер,t_offset Смещение from fmt_fields where t_fmtid=");
// Ends right after the equals sign, so the number follows without a blank. The inner select turns
// the id of a key's field into the field's name.
static const QString KeysPrefix = QStringLiteral(
    "select t_keynum Ключ,(select t_name from fmt_fields where t_id=t_fmtfldid) Поле from fmt_keys where t_fmtid=");

class TestBrowseStatements : public QObject {
    Q_OBJECT
private slots:
    void formatNumberIsPlainDecimal_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("one digit") << 7 << "7";
        // A conversion that follows a locale could write this as 1,234,567 or with blanks, which
        // would break the SQL.
        QTest::newRow("no grouping") << 1234567 << "1234567";
        QTest::newRow("negative") << -42 << "-42";
        QTest::newRow("largest") << std::numeric_limits<int>::max() << "2147483647";
        // The smallest int has no positive counterpart, so a conversion that negates first and
        // then writes the digits would overflow here.
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << "-2147483648";
    }

    void formatNumberIsPlainDecimal()
    {
        QFETCH(int, number);
        QFETCH(QString, decimal);
        QCOMPARE(FieldsStatement(number), FieldsPrefix + decimal);
        QCOMPARE(KeysStatement(number), KeysPrefix + decimal);
    }

    // The column "used" is the name as it enters the statement; for a refused name it stays empty
    // and is not compared.
    void tableNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("used");

        QTest::newRow("plain") << "cl_client" << true << "cl_client";
        QTest::newRow("schema and table") << "bank.cl_client" << true << "bank.cl_client";
        QTest::newRow("Cyrillic") << "Клиенты_2024" << true << "Клиенты_2024";
        QTest::newRow("Cyrillic with Ё and Ukrainian letters") << "ЁжЇїҐґ.таблица" << true << "ЁжЇїҐґ.таблица";
        QTest::newRow("dollar and hash inside") << "v$session#1" << true << "v$session#1";
        QTest::newRow("single letter") << "t" << true << "t";
        QTest::newRow("upper case") << "SYS.DUAL" << true << "SYS.DUAL";
        // Only the blanks around the name go: "  cl_client     " is used as "cl_client", while the
        // blank inside "cl client" further down makes the name invalid.
        QTest::newRow("blanks around, as a fixed-width column pads it") << "  cl_client     " << true << "cl_client";

        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("only blanks") << "   " << false << "";
        QTest::newRow("inner blank") << "cl client" << false << "";
        QTest::newRow("condition appended") << "cl_client where 1=0" << false << "";
        QTest::newRow("semicolon") << "t;" << false << "";
        QTest::newRow("second statement") << "t;drop table x" << false << "";
        QTest::newRow("comment") << "t--" << false << "";
        QTest::newRow("block comment") << "t/*x*/" << false << "";
        QTest::newRow("single quote") << "o'brien" << false << "";
        QTest::newRow("double quote") << "\"cl_client\"" << false << "";
        QTest::newRow("second dot") << "a.b.c" << false << "";
        QTest::newRow("two dots together") << "a..b" << false << "";
        QTest::newRow("leading dot") << ".t" << false << "";
        QTest::newRow("trailing dot") << "t." << false << "";
        QTest::newRow("blank beside the dot") << "bank. cl_client" << false << "";
        QTest::newRow("first a digit") << "1table" << false << "";
        QTest::newRow("first an underscore") << "_table" << false << "";
        QTest::newRow("first a dollar") << "$t" << false << "";
        QTest::newRow("second part first a digit") << "bank.1t" << false << "";
        QTest::newRow("tab inside") << "cl\tclient" << false << "";
        // Unlike outer blanks, a newline at the end is refused. In a regular expression a closing
        // $ also matches before a final newline, so this row catches a rule anchored that way.
        QTest::newRow("trailing newline") << "t\n" << false << "";
        QTest::newRow("newline and a statement") << "t\ndelete from x" << false << "";
        // This row and the three after it are letters, digits or marks by Unicode's classes, yet
        // are refused. A check by those classes, such as QChar::isLetter, would let "café" and
        // "αβ" through.
        QTest::newRow("Latin letter with accent") << "café" << false << "";
        QTest::newRow("Greek letter") << "αβ" << false << "";
        QTest::newRow("Arabic-Indic digit") << "t\u0661" << false << "";
        QTest::newRow("Cyrillic combining mark") << "т\u0483" << false << "";
        QTest::newRow("parenthesis") << "t(x)" << false << "";
        QTest::newRow("comma, a join") << "a,b" << false << "";
    }

    void tableNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, used);
        const std::optional<QString> result = ApplyTableNameRule(name);
        QCOMPARE(result.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*result, used);
            // The name is passed as it came, not as trimmed above, which shows that
            // ContentStatement applies the rule itself.
            QCOMPARE(ContentStatement(name), "select * from " + used);
        } else {
            // A refused name must raise an exception, so no statement is built from it.
            QVERIFY_THROWS_EXCEPTION(Exception, ContentStatement(name));
        }
    }
};

// Runs without a GUI application, so it needs no display.
QTEST_GUILESS_MAIN(TestBrowseStatements)
#include "tst_browse_statements.moc"
