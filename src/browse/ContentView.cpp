#include "browse/ContentView.h"

#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "browse/TableListRow.h"
#include "platform/TADOQuery.h"

#include <QLabel>

void RunContentSteps(TMainForm& form)
{
    TADOQuery& content = *form.ADOQuery4;
    content.Close();
    content.SQLClear();
    content.SQLAdd(ContentStatement(TableListRow::TableName(*form.DBGrid1)));
    content.Open();
    // The caption shows the name as read, blanks and all.
    form.Lall->setText(QStringLiteral("Содержимое таблицы: ") + TableListRow::TableName(*form.DBGrid1));
}
