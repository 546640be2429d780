#include "browse/StructureView.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "browse/TableListRow.h"
#include "browse/ViewSteps.h"
#include "check/StructureCheck.h"
#include "platform/dataset/TADOQuery.h"

#include <QLabel>

namespace {

// Returns the table's name.
QString ShowStructure(TMainForm& form)
{
    // Each grid is re-laid out once for the whole command, also when a step fails.
    const ControlsDisabled fields(*form.ADOQuery2);
    const ControlsDisabled keys(*form.ADOQuery3);
    // Cleared before the number is read, so a row that can't be read leaves the fields
    // grid empty rather than showing the table chosen before.
    ClearStatement(*form.ADOQuery2);
    const int formatNumber = TableListRow::FormatNumber(*form.DBGrid1);
    OpenStatement(*form.ADOQuery2, FieldsStatement(formatNumber));
    const QString name = TableListRow::TableName(*form.DBGrid1);
    form.LPole->setText(FieldsCaption + name);

    ClearStatement(*form.ADOQuery3);
    OpenStatement(*form.ADOQuery3, KeysStatement(formatNumber));
    form.LKey->setText(KeysCaption + name);

    SetDisplayWidths(*form.DBGrid2, {20, 40, 15});
    SetDisplayWidths(*form.DBGrid3, {10, 50});
    return name;
}

} // namespace

void RunStructureSteps(TMainForm& form)
{
    QString name;
    try {
        // Marks go on once the grids have taken their new rows, which drop the old rows' marks.
        name = ShowStructure(form);
    } catch (...) {
        // A failing step leaves no finding standing that belongs to the table shown before.
        form.TableCheck->Clear();
        throw;
    }
    form.TableCheck->Run(name);
}
