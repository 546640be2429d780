#include "browse/StructureView.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "browse/TableListRow.h"
#include "platform/TADOQuery.h"
#include "platform/TDBGrid.h"

#include <QLabel>
#include <initializer_list>
#include <utility>

namespace {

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

// Every open creates the columns anew with default widths, so they are set after each run.
void SetDisplayWidths(TDBGrid& grid, std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths)
        grid.ColumnField(column++)->SetDisplayWidth(width);
}

} // namespace

void RunStructureSteps(TMainForm& form)
{
    // Each grid is re-laid out once for the whole command, also when a step fails.
    const ControlsDisabled fields(*form.ADOQuery2);
    const ControlsDisabled keys(*form.ADOQuery3);
    // Cleared before the number is read, so a row that can't be read leaves the fields
    // grid empty rather than showing the table chosen before.
    ClearStatement(*form.ADOQuery2);
    OpenStatement(*form.ADOQuery2, FieldsStatement(TableListRow::FormatNumber(*form.DBGrid1)));
    form.LPole->setText(QStringLiteral("Поля таблицы: ") + TableListRow::TableName(*form.DBGrid1));

    ClearStatement(*form.ADOQuery3);
    OpenStatement(*form.ADOQuery3, KeysStatement(TableListRow::FormatNumber(*form.DBGrid1)));
    form.LKey->setText(QStringLiteral("Ключи таблицы: ") + TableListRow::TableName(*form.DBGrid1));

    SetDisplayWidths(*form.DBGrid2, {20, 40, 15});
    SetDisplayWidths(*form.DBGrid3, {10, 50});
}
