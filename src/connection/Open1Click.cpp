#include "app/TMainForm.h"
#include "browse/Statements.h"
#include "browse/ViewSteps.h"
#include "connection/ConnectionString.h"
#include "connection/CredentialStore.h"
#include "connection/PresetFile.h"
#include "connection/TFSelCon.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"

void TMainForm::Open1Click()
{
    FSelCon->ShowModal();
    const std::array queries{ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4};
    for (TADOQuery* q : queries)
        q->Close();
    const QString connectionString = BuildConnectionString(ConTns, ConUser, ConPas);
    // Every Open starts over on new connections: an old one may reach a server that was
    // restarted or a file that was replaced since.
    for (TADOQuery* q : queries) {
        q->SetConnectionString(connectionString);
        q->CloseConnection();
    }
    ADOQuery1->Close();
    for (TADOQuery* q : queries)
        q->SQLClear();
    ADOQuery1->SQLAdd(TableListStatement());
    {
        // The table list's grid is laid out once, for the new rows and their widths together.
        const ControlsDisabled list(*ADOQuery1);
        ADOQuery1->Open();
        if (ADOQuery1->Active())
            SetDisplayWidths(*DBGrid1, {20, 45, 5});
    }
    if (ADOQuery1->Active()) {
        RecordPreset(ConFileName, ConTns, ConUser);
        // Only a connection that was recorded keeps its password, and only once the window
        // has the keyboard back: a prompt of the store must not take keys typed after Open.
        StorePasswordOnceActive(*this, ConTns, ConUser, ConPas);
    }
    Opened = 1;
}
