/*
 * Feeds SQL text to UpdatableStatement::Parse and checks what a write would need: the table, the
 * condition and, for each result column, the base column behind it or none. A _data function
 * pushes one row per case in the order of its addColumn calls, and the test of the same name reads
 * the values back by QFETCH. Describe turns the optional columns into strings, so one comparison
 * covers names, quoting and read-only places. Only text is parsed; no database is opened.
 */
#include "browse/Statements.h"
#include "platform/dataset/UpdatableStatement.h"

#include <QTest>

// Which result columns a statement lets the grid write back, and to which table.
class TestUpdatableStatement : public QObject {
    Q_OBJECT

    // "name" for a plain base column, "\"name\"" for a quoted one, "-" for a read-only one.
    static QStringList Describe(const UpdatableStatement& s, const QStringList& result)
    {
        QStringList described;
        // The missing column is tested first, since only a present one may be dereferenced. The
        // result's names are passed in because a star in the SQL names nothing itself.
        for (const auto& column : s.BaseColumns(result))
            described << (!column ? QStringLiteral("-") : column->plain ? column->name : '"' + column->name + '"');
        return described;
    }

private slots:
    void baseColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("columns");

        // Expected columns are matched to these names by position: "Тип" is third, so the "-"
        // below is third too.
        const QStringList fieldsResult = {"Наименование", "Описание", "Тип", "Размер", "Смещение"};
        QTest::newRow("fields statement: the decoded type is read-only")
            << FieldsStatement(-7)
            << fieldsResult << "fmt_fields" << "t_fmtid=-7"
            << QStringList{"t_name", "t_comment", "-", "t_size", "t_offset"};
        QTest::newRow("keys statement: the subquery's field name is read-only")
            << KeysStatement(2)
            << QStringList{"Ключ", "Поле"} << "fmt_keys" << "t_fmtid=2" << QStringList{"t_keynum", "-"};
        // With no where clause the condition is empty; nothing of the order by may slip into it.
        QTest::newRow("table list with order by")
            << TableListStatement()
            << QStringList{"Наименование", "Описание", "Номер"} << "fmt_names" << ""
            << QStringList{"t_name", "t_comment", "t_id"};
        // A result's own names are exact, so they are quoted: unquoted, PostgreSQL would
        // read "MyCol" as mycol.
        QTest::newRow("star takes the result's names, quoted")
            << "select * from bank.acc_account" << QStringList{"T_ACCOUNT", "sum total"} << "bank.acc_account" << ""
            << QStringList{"\"T_ACCOUNT\"", "\"sum total\""};
        // Three result names less one explicit item leave two for the star. The explicit t_id
        // stays plain as the SQL has it, while the star's t_id is quoted. The condition keeps its
        // parentheses and ends before ORDER BY.
        QTest::newRow("star among columns")
            << "SELECT t_id, * FROM t WHERE (a = 1) ORDER BY 1;" << QStringList{"t_id", "t_id", "b"} << "t"
            << "(a = 1)" << QStringList{"t_id", "\"t_id\"", "\"b\""};
        // An alias names only the result. The write must go to the column before it, so s maps to
        // "Sum" and "X" to x.
        QTest::newRow("quoted names and as")
            << "select \"Sum\" as s, x \"X\" from \"Acc\"" << QStringList{"s", "X"} << "\"Acc\"" << ""
            << QStringList{"\"Sum\"", "x"};
        // Read-only items do not spoil the statement: t_id after them is still written back. Even
        // t.x, a column of the table, counts as read-only because it is qualified.
        QTest::newRow("literal, arithmetic, qualified, pseudo-column")
            << "select 'a' a, t_size+1 s, t.x, null n, t_id from t" << QStringList{"a", "s", "x", "n", "t_id"}
            << "t" << "" << QStringList{"-", "-", "-", "-", "t_id"};
        // A group by of the statement itself would make it read-only, so the one inside the
        // parentheses must not count. Nor may the words in the string end the condition early.
        QTest::newRow("a condition with its own subquery and strings")
            << "select a from t where b in (select b from u group by b) and c = 'order by'"
            << QStringList{"a"} << "t" << "b in (select b from u group by b) and c = 'order by'" << QStringList{"a"};
        // Found by the fuzzer: a write puts the condition before terms of its own.
        QTest::newRow("a comment after the condition is no part of it")
            << "select a from t where a = 1 -- note" << QStringList{"a"} << "t" << "a = 1" << QStringList{"a"};
        // The \n ends the line comment; without it "from t" would belong to the note.
        QTest::newRow("comments are blanks")
            << "select a /* the key */, b -- note\nfrom t" << QStringList{"a", "b"} << "t" << ""
            << QStringList{"a", "b"};
    }

    void baseColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, result);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        QFETCH(QStringList, columns);
        const UpdatableStatement s = UpdatableStatement::Parse(sql);
        // QVERIFY leaves the test on failure, so table and columns are compared only for an
        // updatable statement.
        QVERIFY(s.IsUpdatable());
        // Each part gets its own quotes back before the join, so bank.acc_account is checked as
        // two plain parts and "Acc" as one quoted part.
        QStringList parts;
        for (const auto& part : s.Table())
            parts << (part.plain ? part.name : '"' + part.name + '"');
        QCOMPARE(parts.join('.'), table);
        QCOMPARE(s.Condition(), condition);
        QCOMPARE(Describe(s, result), columns);
    }

    void readOnlyStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("join") << "select a.x from a join b on a.id = b.id";
        QTest::newRow("two tables") << "select x from a, b";
        QTest::newRow("table alias") << "select x from a t";
        QTest::newRow("distinct") << "select distinct x from a";
        QTest::newRow("group by") << "select x from a group by x";
        QTest::newRow("union") << "select x from a where x > 1 union select x from b";
        QTest::newRow("derived table") << "select x from (select x from a)";
        QTest::newRow("with") << "with q as (select x from a) select x from q";
        QTest::newRow("two statements") << "select x from a; delete from a";
        QTest::newRow("a statement without a table before one with") << "select 'a' x; select y from t";
        // As the fuzzer found it: invalid UTF-8 that SQLite reads as an alias, then ";".
        QTest::newRow("fuzzer: second statement among the items") << QString::fromUtf8(
            "select 'a' \x9f; t_size+* F\xff\xff\xff\xff\xff\xff\xff:ERE (a = 1) 1 s,+t.x, null n, t_id from t");
        QTest::newRow("not a select") << "update a set x = 1";
        QTest::newRow("unterminated string") << "select x from a where y = 'oops";
        // Quotes alone are no obstacle, as "Acc" above shows; the dot inside them is what makes
        // this one read-only.
        QTest::newRow("quoted name with a dot") << "select x from \"a.b\"";
        QTest::newRow("three-part name") << "select x from c.s.t";
    }

    void readOnlyStatements()
    {
        QFETCH(QString, sql);
        const UpdatableStatement s = UpdatableStatement::Parse(sql);
        QVERIFY(!s.IsUpdatable());
        // A refused statement still answers with one entry per result name, so callers can index
        // it by column.
        QCOMPARE(Describe(s, {"x"}), QStringList{"-"});
    }

    void itemsThatDoNotAccountForTheResultAreAllReadOnly()
    {
        // Two items cannot be matched to three names, so even a and b, which look certain, are not
        // offered for writing.
        const auto s = UpdatableStatement::Parse("select a, b from t");
        QCOMPARE(Describe(s, {"a", "b", "c"}), QStringList({"-", "-", "-"}));
        QCOMPARE(Describe(UpdatableStatement::Parse("select *, a, * from t"), {"a", "a", "a"}),
                 QStringList({"-", "-", "-"}));
    }
};

// No application object is created, as parsing needs neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestUpdatableStatement)
#include "tst_updatablestatement.moc"
