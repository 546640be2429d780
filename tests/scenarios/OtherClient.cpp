/*
 * Turns a scenario step into one SQL statement and runs it on the connection it is given. The
 * step's draw picks the row and column, its change picks the kind of statement, and its serial
 * sets the new values and new keys.
 */
#include "OtherClient.h"

#include "ScenarioTables.h"
#include "support/TestSupport.h"

namespace Scenario {

namespace {

QString Values(const TableShape& table, int id, int variant)
{
    QStringList values;
    for (int column = 0; column < table.columns.size(); ++column)
        values << Literal(table, column, id, variant);
    return values.join(", ");
}

} // namespace

QStringList ChangeTable(QSqlDatabase db, int index, const Step& step)
{
    const TableShape& table = Table(index);
    // Keys run from 1 to table.rows: with 10 rows, a draw of 25 gives 6.
    const int id = 1 + step.draw % table.rows;
    const int variant = step.serial + 1;
    const QString key = table.columns.at(0);
    // The division comes first: with 4 columns, a draw of 25 gives 2, then 2 % 3, so column 3.
    // Column 0, the key, is not picked; the table needs a second column.
    const int column = 1 + step.draw / 11 % (table.columns.size() - 1);
    const QString& name = table.columns.at(column);
    QString sql;
    QStringList touched = {QString::number(id)};
    if (!table.keyed || step.change == Change::Insert) {
        const int newId = InsertedByOther + step.serial;
        sql = QStringLiteral("insert into %1 values (%2)").arg(table.name, Values(table, newId, variant));
        touched = {QString::number(newId)};
    } else if (step.change == Change::Update) {
        sql = QStringLiteral("update %1 set %2 = %3 where %4 = %5")
                  .arg(table.name, name, Literal(table, column, id, variant), key).arg(id);
    } else if (step.change == Change::Delete) {
        sql = QStringLiteral("delete from %1 where %2 = %3").arg(table.name, key).arg(id);
    } else if (step.change == Change::Rekey) {
        sql = QStringLiteral("update %1 set %2 = %3 where %2 = %4").arg(table.name, key).arg(RekeyedByOther + step.serial).arg(id);
        // Both the old and the new key count as touched, as the row leaves one and appears under
        // the other.
        touched << QString::number(RekeyedByOther + step.serial);
    } else {
        // An earlier step may have removed this key: then the whole row is inserted, otherwise
        // just the one column changes.
        sql = QStringLiteral("insert into %1 values (%2) on conflict (%3) do update set %4 = excluded.%4")
                  .arg(table.name, Values(table, id, variant), key, name);
    }
    TestSupport::ExecuteStatements(db, sql + ";\n");
    return table.keyed ? touched : QStringList();
}

} // namespace Scenario
