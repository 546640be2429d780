/*
 * Builds the SQL text for the table list, fields, keys and content grids. Format numbers are
 * appended as integers, while a table name must first pass ApplyTableNameRule.
 */
#include "browse/Statements.h"

#include "browse/TableNameRule.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>

QString TableListStatement()
{
    // TableListRow reads the name from column 0 and the format number from column 2, so the order
    // of this select list matters.
    return QStringLiteral("select t_name Наименование,t_comment Описание,t_id Номер from fmt_names order by t_name");
}

QString FieldsStatement(int formatNumber)
{
    // The last decode argument is the fallback: type 7 shows as varchar, while a code not listed
    // shows as itself.
    return QStringLiteral(
               "select t_name Наименование,t_comment Описание,"
               "decode(t_type,1,'number(10)',7,'varchar',0,'number(5)',12,'chr(1)',13,'number(3)',"
               "25,'money',9,'date',4,'float',10,'time',t_type) Тип,"
               "t_size Размер,t_offset Смещение from fmt_fields where t_fmtid=")
        + QString::number(formatNumber);
}

QString KeysStatement(int formatNumber)
{
    // The field name comes from a subquery, so a key segment without a matching field still gives
    // a row, with a null name.
    return QStringLiteral(
               "select t_keynum Ключ,(select t_name from fmt_fields where t_id=t_fmtfldid) Поле "
               "from fmt_keys where t_fmtid=")
        + QString::number(formatNumber);
}

QString ContentStatement(const QString& tableName)
{
    const std::optional<QString> name = ApplyTableNameRule(tableName);
    if (!name)
        throw Exception(QCoreApplication::translate("Browse", "\"%1\" is not a table name").arg(tableName));
    // Uses the rule's result, not the argument: "ORDERS  " gives "select * from ORDERS".
    return QStringLiteral("select * from ") + *name;
}
