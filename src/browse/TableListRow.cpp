/*
 * Reads the table list's current row through ColumnField, which turns a missing column into an
 * exception, so that both readers can use the field unchecked.
 */
#include "browse/TableListRow.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"

#include <QCoreApplication>

namespace TableListRow {

namespace {

// Positions count from 0 and match the select order of TableListStatement until the user moves a
// column.
constexpr int NameColumn = 0;
constexpr int NumberColumn = 2;

const TField& ColumnField(const TDBGrid& tableList, int column)
{
    const TField* field = tableList.ColumnField(column);
    if (!field)
        throw Exception(QCoreApplication::translate("Browse", "The table list is not open"));
    return *field;
}

} // namespace

QString TableName(const TDBGrid& tableList)
{
    return ColumnField(tableList, NameColumn).AsString();
}

int FormatNumber(const TDBGrid& tableList)
{
    return ColumnField(tableList, NumberColumn).AsInteger();
}

} // namespace TableListRow
