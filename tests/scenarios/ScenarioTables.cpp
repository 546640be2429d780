/*
 * Describes the scenario tables once and derives from that both the SQL script that makes them and
 * the single values written later. CreationSql loops over Tables() and fills rows inside the
 * database through ValueExpression, while Literal computes a value in C++. The two formulas must
 * stay in step, or a row written by Literal would differ from the one the script makes for the
 * same id and variant.
 */
#include "ScenarioTables.h"

namespace Scenario {

namespace {

const QString Integer = QStringLiteral("integer");
const QString Number = QStringLiteral("numeric(12,2)");
const QString Text = QStringLiteral("varchar(40)");

// Long enough that paging reaches rows far below the grid's window of rows; the windowed
// grid's faults show there, and it is made inside the database in well under a second.
constexpr int LongTableRows = 3000;

// The value of row i (an SQL expression in i, or in a number for a literal): numbers with two
// decimals that are never zero, so every backend writes them with both.
QString ValueExpression(const QString& type, const QString& i, int variant)
{
    // The key column does not come through here in CreationSql, so a keyed table's ids stay plain
    // row numbers.
    if (type == Integer)
        return QStringLiteral("(%1 * 3 + %2)").arg(i).arg(variant);
    if (type == Number)
        return QStringLiteral("((%1 * 37 + %2) % 10000 + 921.25)").arg(i).arg(variant * 11);
    return QStringLiteral("('Запись ' || %1 || '-%2')").arg(i).arg(variant);
}

} // namespace

const QList<TableShape>& Tables()
{
    // Built on the first call and kept for the whole run, so references to its entries stay valid.
    static const QList<TableShape> tables = {
        {"acc_rest", {"t_id", "t_name", "t_rest", "t_kind", "t_note"}, {Integer, Text, Number, Integer, Text}, true, 12},
        {"wide_eight", {"t_id", "c_name", "c_rest", "c_kind", "c_a", "c_b", "c_sum", "c_count"},
            {Integer, Text, Number, Integer, Text, Text, Number, Integer}, true, 9},
        {"клиенты", {"номер", "имя", "остаток"}, {Integer, Text, Number}, true, 7},
        {"журнал", {"дата", "сумма", "текст"}, {Text, Number, Text}, false, 6},
        {"long_rows", {"t_id", "t_name", "t_rest", "t_kind"}, {Integer, Text, Number, Integer}, true, LongTableRows},
    };
    return tables;
}

const TableShape& Table(int index)
{
    // The index must lie within Tables(); there is no fallback entry.
    return Tables().at(index);
}

bool IsNumeric(const TableShape& table, int column)
{
    return table.types.at(column) != Text;
}

QString Literal(const TableShape& table, int column, int id, int variant)
{
    // A key is the id itself and ignores variant. The keyless table falls through, so its first
    // column gets a text like the others of its type.
    if (column == 0 && table.keyed)
        return QString::number(id);
    const QString& type = table.types.at(column);
    if (type == Integer)
        return QString::number(id * 3 + variant);
    // Whole-number arithmetic with the fraction appended as text avoids floating-point formatting:
    // id 10, variant 2 gives (370 + 22) % 10000 + 921 = 1313, written 1313.25.
    if (type == Number)
        return QString::number((id * 37 + variant * 11) % 10000 + 921) + QStringLiteral(".25");
    return QStringLiteral("'Запись %1-%2'").arg(id).arg(variant);
}

QString CreationSql()
{
    QString sql;
    // Dropping first lets the script run again on a database that already holds these tables.
    for (const TableShape& table : Tables())
        sql += QStringLiteral("drop table if exists %1;\n").arg(table.name);
    // The script puts rows into fmt_names only; fmt_fields and fmt_keys start empty.
    sql += QStringLiteral("drop table if exists fmt_keys;\ndrop table if exists fmt_fields;\ndrop table if exists fmt_names;\n"
                          "create table fmt_names(t_id integer primary key, t_name varchar(30), t_comment varchar(80));\n"
                          "create table fmt_fields(t_id integer primary key, t_fmtid integer, t_name varchar(30), "
                          "t_comment varchar(80), t_type integer, t_size integer, t_offset integer);\n"
                          "create table fmt_keys(t_fmtid integer, t_keynum integer, t_fmtfldid integer);\n");
    for (int t = 0; t < Tables().size(); ++t) {
        const TableShape& table = Tables().at(t);
        QStringList columns, values;
        for (int c = 0; c < table.columns.size(); ++c) {
            columns << table.columns.at(c) + ' ' + table.types.at(c) + (c == 0 && table.keyed ? " primary key" : "");
            values << (c == 0 && table.keyed ? QStringLiteral("i") : ValueExpression(table.types.at(c), "i", 0));
        }
        // Dictionary numbers start at 1, so the table at index 0 is number 1.
        sql += QStringLiteral("insert into fmt_names values (%1, '%2', 'scenario table');\n").arg(t + 1).arg(table.name);
        sql += QStringLiteral("create table %1(%2);\n").arg(table.name, columns.join(", "));
        // The recursion starts at 1 and stops once i reaches the row count: 6 gives ids 1 to 6. A
        // count below 1 would still make one row.
        sql += QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)\n"
                              "insert into %2 select %3 from n;\n")
                   .arg(table.rows)
                   .arg(table.name, values.join(", "));
    }
    return sql;
}

} // namespace Scenario
