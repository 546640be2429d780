#include "browse/ContentView.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "browse/TableListRow.h"
#include "browse/ViewSteps.h"

#include <QLabel>

void RunContentSteps(TMainForm& form)
{
    ClearStatement(*form.ADOQuery4);
    const QString name = TableListRow::TableName(*form.DBGrid1);
    OpenStatement(*form.ADOQuery4, ContentStatement(name));
    // The caption shows the name as read, blanks and all.
    form.Lall->setText(ContentCaption + name);
}
