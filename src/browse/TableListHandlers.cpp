#include "app/TMainForm.h"
#include "browse/ContentView.h"
#include "browse/StructureView.h"
#include "platform/core/VirtualKeys.h"
#include "platform/dataset/TADOQuery.h"

namespace {

// The content view must never report: any failure ends F5 with no message.
bool ContentStepsSucceeded(TMainForm& form) noexcept
{
    try {
        RunContentSteps(form);
        return true;
    } catch (...) {
        return false;
    }
}

// A row typed into a grid that the command replaces is the user's work, not the view's: its
// save runs outside the view's silent guard, so a refusal reaches the error box and stops the
// command with the typed values kept.
void SavePendingEdits(std::initializer_list<TADOQuery*> queries)
{
    for (TADOQuery* query : queries)
        query->CheckBrowseMode();
}

} // namespace

// Runs inside the grid's guarded dispatch, so the structure steps' errors reach the error
// box. The key is never changed: the grid's own handling of it goes on afterwards.
void TMainForm::DBGrid1KeyDown(quint16& Key, Qt::KeyboardModifiers /*Shift*/)
{
    if (Key == VirtualKeys::Return && Opened == 1) {
        // The user has moved on to another table's structure: a content load still running
        // for the last F5 stops, keeping its rows.
        ADOQuery4->StopLoading();
        RunStructureSteps(*this);
    }
    if (Key == VirtualKeys::F5) {
        if (Opened == 1) {
            SavePendingEdits({ADOQuery4});
            if (!ContentStepsSucceeded(*this))
                return;
            // F5 ends with Enter's steps, while its own load goes on.
            RunStructureSteps(*this);
        }
    }
    if (Key == VirtualKeys::F4)
        ShowFindDialog1IfOpened();
}

void TMainForm::DBGrid1DblClick()
{
    if (Opened != 1)
        return;
    SavePendingEdits({ADOQuery2, ADOQuery3});
    ADOQuery4->StopLoading();
    try {
        RunStructureSteps(*this);
    } catch (...) {
        // A double-click never reports: the panes stay as the failing step left them.
    }
}
