/*
 * Opens one window for the check of the whole dictionary and leads from a finding back to the main
 * form's table list. The window is made on first use and kept, while each command starts its check
 * over on the connection of ADOQuery1. A chosen finding comes back through OnChoose, which selects
 * its row and runs the structure steps.
 */
#include "app/TMainForm.h"
#include "browse/StructureView.h"
#include "check/CheckWindow.h"
#include "platform/core/Application.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

void TMainForm::Check1Click()
{
    if (!ADOQuery1->Active())
        return;
    if (!FindingsWindow) {
        FindingsWindow = new CheckWindow(this);
        FindingsWindow->OnChoose = [this](const QString& table, qint64 formatNumber) {
            Application::Dispatch([&] { ShowFormat(table, int(formatNumber)); });
        };
    }
    FindingsWindow->show();
    FindingsWindow->raise();
    FindingsWindow->activateWindow();
    FindingsWindow->Start(ADOQuery1->ConnectionString());
}

void TMainForm::ShowFormat(const QString& table, int formatNumber)
{
    // The table list shows name, description and number; the row of both is the finding's.
    const QAbstractItemModel* list = DBGrid1->DataSource();
    // Name and number must both match; when no row does, the selection and the focus stay as they
    // are.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->index(row, 0).data().toString() == table
            && list->index(row, 2).data().toString() == QString::number(formatNumber)) {
            DBGrid1->SetCurrentCell(row, 0);
            activateWindow();
            DBGrid1->setFocus();
            ADOQuery4->StopLoading();
            RunStructureSteps(*this);
            return;
        }
    }
}
