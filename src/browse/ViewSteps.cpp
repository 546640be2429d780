/*
 * Callers empty a query with ClearStatement, then fill and run it with OpenStatement.
 */
#include "browse/ViewSteps.h"

#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"

void ClearStatement(TADOQuery& query)
{
    query.Close();
    query.SQLClear();
}

void OpenStatement(TADOQuery& query, const QString& statement)
{
    query.SQLAdd(statement);
    query.Open();
}

void SetDisplayWidths(TDBGrid& grid, std::initializer_list<int> widths)
{
    int column = 0;
    // Widths go to columns from the left: {20, 40, 15} sets columns 0 to 2 and leaves later ones
    // alone.
    for (int width : widths)
        grid.ColumnField(column++)->SetDisplayWidth(width);
}
