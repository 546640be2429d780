/*
 * Checks the text rewriting done by OdbcReads::WithRowText, with no database connection. Qt Test
 * calls the _data function first, then runs the test once per row of its table, so a new case
 * needs only a new row there.
 */
#include "platform/sql/odbc/OdbcValues.h"

#include <QTest>

// How the ODBC row source asks PostgreSQL for the server's own text of each row a statement
// writes and returns: one more item of the statement's own "returning" list, found outside
// quotes and comments; a statement that returns nothing runs as written.
class TestOdbcReads : public QObject {
    Q_OBJECT

private slots:
    void rowTextJoinsTheReturningList_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("wanted"); // empty: none
        // The added item goes last, so k and a keep their positions: two returned columns become
        // three.
        QTest::newRow("update") << "update t set a = ? where k = ? returning k, a"
                                << "update t set a = ? where k = ? returning k, a, row(k, a)::text";
        // The name is repeated inside row() with its quotes, since the space in it would otherwise
        // split it.
        QTest::newRow("insert, quoted names") << "insert into \"T\" (\"A b\") values (?) returning \"A b\""
                                              << "insert into \"T\" (\"A b\") values (?) returning \"A b\", "
                                                 "row(\"A b\")::text";
        QTest::newRow("keyword in upper case, on a line of its own")
            << "update t set a = ?\nRETURNING\ta"
            << "update t set a = ?\nRETURNING\ta, row(a)::text";
        QTest::newRow("delete without returning") << "delete from t where k = ?"
                                                  << "";
        // The underscore continues the identifier, so the keyword's letters alone are not a match.
        QTest::newRow("a column named like the keyword") << "update t set returning_date = ? where k = ?"
                                                         << "";
        QTest::newRow("the word in a quoted name") << "update \"x returning y\" set a = ? where k = ?"
                                                   << "";
        QTest::newRow("the word in a text") << "delete from t where (note = ' returning a')"
                                            << "";
        // The newline ends the first comment, making the bracket after it code again; the second
        // word sits in a block comment.
        QTest::newRow("the word in comments")
            << "delete from t where (k = 1 -- returning a\n) and v = ? /* returning b */"
            << "";
        QTest::newRow("a comment before the list") << "update t set a = ? -- set\nreturning a"
                                                   << "update t set a = ? -- set\nreturning a, row(a)::text";
    }
    void rowTextJoinsTheReturningList()
    {
        QFETCH(QString, statement);
        QFETCH(QString, wanted);
        const std::optional<QString> withRowText = OdbcReads::WithRowText(statement);
        // A missing result becomes a null QString, which compares equal to the empty text in the
        // table.
        QCOMPARE(withRowText.value_or(QString()), wanted);
    }
};

QTEST_MAIN(TestOdbcReads)
#include "tst_odbcreads.moc"
