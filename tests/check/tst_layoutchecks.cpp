/*
 * Feeds the dictionary's layout, key and column checks with rows written as short strings, and
 * compares the findings with strings as well, so a case fits on a line or two and needs no
 * database or window. Fields and Keys turn the strings into the rows the checks take, and Texts
 * turns the findings back into strings that carry their place. The comparison is of whole lists,
 * so a case also fixes the order of the findings and fails on an extra one.
 */
#include "check/LayoutChecks.h"

#include <QTest>

// The checks over plain rows. A field is written "name size offset" (a blank part for a value
// the database left empty), a key segment "key field", a finding "F2 text" for the third row of
// the fields grid, "K0 text" for the first key segment, "T text" for the table as a whole.
namespace {

// The split keeps empty parts, so "b  4" with two spaces gives a field with an empty size and
// offset 4. A part that is absent altogether also comes out empty, as value() returns a default
// string past the end.
QList<FieldRow> Fields(const QStringList& specs)
{
    QList<FieldRow> rows;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(u' ');
        rows.append({parts.value(0), parts.value(1), parts.value(2)});
    }
    return rows;
}

// The field is all that follows the first space: "1 " gives key 1 with an empty field name.
QList<KeySegment> Keys(const QStringList& specs)
{
    QList<KeySegment> rows;
    for (const QString& spec : specs)
        rows.append({spec.section(u' ', 0, 0), spec.section(u' ', 1)});
    return rows;
}

// Keeps the order of the findings. The switch has no default, so a finding with a place not named
// here would add no text.
QStringList Texts(const Findings& findings)
{
    QStringList texts;
    for (const Finding& f : findings) {
        switch (f.place) {
        case Finding::Place::Field: texts << QStringLiteral("F%1 %2").arg(f.row).arg(f.text); break;
        case Finding::Place::Key: texts << QStringLiteral("K%1 %2").arg(f.row).arg(f.text); break;
        case Finding::Place::Table: texts << QStringLiteral("T ") + f.text; break;
        }
    }
    return texts;
}

} // namespace

// The test table can hold these types only once they are declared as metatypes, and the macro must
// stand at global scope, so the unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(TableColumns)
Q_DECLARE_METATYPE(Dialect::Folding)

namespace {

const TableColumns AbcColumns {TableColumns::State::Found, {"a", "b", "c"}, {}};

} // namespace

// Qt Test runs each slot once for every row its _data partner adds. QFETCH finds a column by the
// variable's name, so the two must be renamed together.
class TestLayoutChecks : public QObject {
    Q_OBJECT

private slots:
    void fieldLayout_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        // A field takes the bytes from offset to offset + size - 1: a has 0–3, b has 4–13, and c
        // starts at 14.
        QTest::newRow("fields end to end") << QStringList {"a 4 0", "b 10 4", "c 2 14"} << QStringList();
        QTest::newRow("a zero size is no gap") << QStringList {"a 4 0", "b 0 4", "c 2 4"} << QStringList();
        // b lies at offset 2, within a's bytes 0–3, but has no bytes itself; c is still measured
        // from a's end at 4.
        QTest::newRow("a zero size overlaps nothing") << QStringList {"a 4 0", "b 0 2", "c 2 4"} << QStringList();
        // The order of offset counts, not the order the rows come in.
        QTest::newRow("rows out of order") << QStringList {"c 2 14", "a 4 0", "b 10 4"} << QStringList();
        // b starts on a's last byte, 3, and its ten bytes end at 12. c at 13 follows b's end, so
        // only b is reported.
        QTest::newRow("overlap") << QStringList {"a 4 0", "b 10 3", "c 2 13"}
                                 << QStringList {"F1 Байты 3–12 перекрывают поле a (байты 0–3)"};
        // A field inside a longer one overlaps it; the next one is measured from the longer end.
        QTest::newRow("field inside another")
            << QStringList {"a 10 0", "b 2 4", "c 2 10"} << QStringList {"F1 Байты 4–5 перекрывают поле a (байты 0–9)"};
        // a ends at byte 3 and b starts at 6, so bytes 4 and 5 belong to no field.
        QTest::newRow("gap") << QStringList {"a 4 0", "b 10 6", "c 2 16"}
                             << QStringList {"F1 Пропуск 2 байт между полем a и этим полем"};
        // Only the bad size is expected: b at offset 4 must not be reported as a gap or an overlap
        // on top of it.
        QTest::newRow("negative size") << QStringList {"a -4 0", "b 10 4"}
                                       << QStringList {"F0 Отрицательный размер -4"};
        QTest::newRow("negative offset") << QStringList {"a 4 -1", "b 10 4"}
                                         << QStringList {"F0 Отрицательное смещение -1"};
        // The double space in "b  4" and the trailing one in "c 2 " are the empty values, so they
        // must survive any reformatting.
        QTest::newRow("missing size and offset")
            << QStringList {"a 4 0", "b  4", "c 2 ", "d x 6"}
            << QStringList {"F1 Размер не задан или не целое число", "F2 Смещение не задано или не целое число",
                   "F3 Размер не задан или не целое число"};
        // The bytes run end to end, which leaves the name as the only fault; the later row gets
        // the finding.
        QTest::newRow("same name twice") << QStringList {"a 4 0", "b 2 4", "a 2 6"}
                                         << QStringList {"F2 Поле с тем же именем уже описано"};
        // A wide value gives no overflow.
        QTest::newRow("offsets beyond 32 bits") << QStringList {"a 4294967296 0", "b 1 4294967296"} << QStringList();
        // Ends past the largest signed 64-bit number: still a field's end, never a negative one.
        QTest::newRow("end past 2^63 overlaps")
            << QStringList {"a 9223372036854775807 10", "b 4 20"}
            << QStringList {"F1 Байты 20–23 перекрывают поле a (байты 10–9223372036854775816)"};
        // Twice 2^62 is 2^63, one more than a signed 64-bit number holds, while a's last byte,
        // 2^63 - 1, still fits and is where b lies.
        QTest::newRow("end at 2^63 overlaps the last offset")
            << QStringList {"a 4611686018427387904 4611686018427387904", "b 1 9223372036854775807"}
            << QStringList {"F1 Байты 9223372036854775807–9223372036854775807 перекрывают поле a "
                            "(байты 4611686018427387904–9223372036854775807)"};
        QTest::newRow("largest size and offset end to end")
            << QStringList {"a 9223372036854775807 0", "b 9223372036854775807 9223372036854775807"}
            << QStringList();
        // The gap is 9223372036854775807 - 4, counted from the first byte after a.
        QTest::newRow("gap before a field past 2^63")
            << QStringList {"a 4 0", "b 9223372036854775807 9223372036854775807"}
            << QStringList {"F1 Пропуск 9223372036854775803 байт между полем a и этим полем"};
    }
    void fieldLayout()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(CheckFieldLayout(Fields(fields), Dialect::Folding::Exact)), expected);
    }

    void namesCompareAsTheDatabaseFoldsThem_data()
    {
        QTest::addColumn<Dialect::Folding>("folding");
        QTest::addColumn<bool>("same");
        QTest::newRow("lower") << Dialect::Folding::Lower << true;
        QTest::newRow("upper") << Dialect::Folding::Upper << true;
        QTest::newRow("ignore case") << Dialect::Folding::IgnoreCase << true;
        QTest::newRow("exact") << Dialect::Folding::Exact << false;
    }
    void namesCompareAsTheDatabaseFoldsThem()
    {
        QFETCH(Dialect::Folding, folding);
        QFETCH(bool, same);
        // The two fields lie end to end, so a finding can come only from their names.
        const Findings findings = CheckFieldLayout(Fields({"T_ID 4 0", "t_id 4 4"}), folding);
        QCOMPARE(findings.size(), same ? 1 : 0);
    }

    void keys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("keys on fields") << QStringList {"0 a", "1 b", "1 c"} << QStringList();
        // A field may repeat across keys, but not within one, as the last case shows.
        QTest::newRow("one field in two keys") << QStringList {"0 a", "1 a"} << QStringList();
        QTest::newRow("segment on no field")
            << QStringList {"0 a", "1 "} << QStringList {"K1 Ключ 1: поле сегмента не описано в этой таблице"};
        QTest::newRow("segment on another table's field")
            << QStringList {"0 x"} << QStringList {"K0 Ключ 0: поле сегмента не описано в этой таблице"};
        QTest::newRow("two segments on one field")
            << QStringList {"0 a", "0 b", "0 a"} << QStringList {"K2 Ключ 0: второй сегмент по тому же полю"};
    }
    void keys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(CheckKeys(Keys(keys), Fields({"a 4 0", "b 2 4", "c 2 6"}), Dialect::Folding::Exact)), expected);
    }

    // The comparison goes both ways: a field without a column is a finding on the field's row, a
    // column without a field one on the table.
    void columns_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<TableColumns>("columns");
        QTest::addColumn<Dialect::Folding>("folding");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc {"a 1 0", "b 1 1", "c 1 2"};
        QTest::newRow("every field a column") << abc << AbcColumns << Dialect::Folding::Exact << QStringList();
        QTest::newRow("field the table lacks")
            << QStringList {"a 1 0", "b 1 1", "c 1 2", "d 1 3"} << AbcColumns << Dialect::Folding::Exact
            << QStringList {"F3 В таблице t нет такого столбца"};
        QTest::newRow("column the dictionary lacks")
            << QStringList {"a 1 0", "c 1 2"} << AbcColumns << Dialect::Folding::Exact
            << QStringList {"T Столбец b не описан в словаре"};
        // PostgreSQL reads an unquoted A as a; a column created as "B" is another name.
        QTest::newRow("folded to lower case")
            << QStringList {"A 1 0", "b 1 1"} << TableColumns {TableColumns::State::Found, {"a", "B"}, {}}
            << Dialect::Folding::Lower
            << QStringList {"F1 В таблице t нет такого столбца", "T Столбец B не описан в словаре"};
        // The field's name is folded and the column's taken as it stands: a becomes A and b
        // becomes B, and both are found.
        QTest::newRow("folded to upper case")
            << QStringList {"a 1 0", "b 1 1"} << TableColumns {TableColumns::State::Found, {"A", "B"}, {}}
            << Dialect::Folding::Upper << QStringList();
        QTest::newRow("case ignored") << QStringList {"A 1 0", "b 1 1", "c 1 2"} << AbcColumns
                                      << Dialect::Folding::IgnoreCase << QStringList();
        // One finding for the table replaces one for each of its three fields.
        QTest::newRow("no such table") << abc << TableColumns {TableColumns::State::Missing, {}, {}}
                                       << Dialect::Folding::Exact << QStringList {"T Таблицы t нет в базе данных"};
        QTest::newRow("catalogue unreadable")
            << abc << TableColumns {TableColumns::State::Unreadable, {}, "нет связи"} << Dialect::Folding::Exact
            << QStringList {"T Не удалось прочитать каталог базы данных: нет связи"};
    }
    void columns()
    {
        QFETCH(QStringList, fields);
        QFETCH(TableColumns, columns);
        QFETCH(Dialect::Folding, folding);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(CheckColumns("t", Fields(fields), columns, folding)), expected);
    }
};

QTEST_GUILESS_MAIN(TestLayoutChecks)
#include "tst_layoutchecks.moc"
