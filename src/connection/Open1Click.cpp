#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "connection/ConnectionString.h"
#include "connection/PresetFile.h"
#include "connection/TFSelCon.h"
#include "platform/TADOQuery.h"
#include "platform/TDBGrid.h"

void TMainForm::Open1Click()
{
    FSelCon->ShowModal();
    const std::array queries{ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4};
    for (TADOQuery* q : queries)
        q->Close();
    const QString connectionString = BuildConnectionString(ConTns, ConUser, ConPas);
    for (TADOQuery* q : queries)
        q->SetConnectionString(connectionString);
    ADOQuery1->Close();
    for (TADOQuery* q : queries)
        q->SQLClear();
    ADOQuery1->SQLAdd(TableListStatement());
    ADOQuery1->Open();
    if (ADOQuery1->Active()) {
        DBGrid1->ColumnField(0)->SetDisplayWidth(20);
        DBGrid1->ColumnField(1)->SetDisplayWidth(45);
        DBGrid1->ColumnField(2)->SetDisplayWidth(5);
        RecordPreset(ConFileName, ConTns, ConUser, ConPas);
    }
    Opened = 1;
}
