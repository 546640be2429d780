/*
 * Ties the main form's two find dialogs to the search over its grids. createFindDialogs has to run
 * first, as the other methods use the dialogs it makes. Each grid brings its own query, resume
 * position, last text and column list, bundled into a GridSearch at each press, so one search does
 * not disturb the other.
 */
#include "app/TMainForm.h"
#include "platform/core/VirtualKeys.h"
#include "platform/widgets/TFindDialog.h"
#include "search/SearchWalk.h"

#include <array>

namespace {

// The column each grid searches for each position of its selected column; a position
// past the end searches nothing.
const std::array<QString, 3> TableListColumns = {
    QStringLiteral("Наименование"), QStringLiteral("Описание"), QStringLiteral("Номер")};
// With two entries, a third selected column searches nothing and the walk ends on the last row.
const std::array<QString, 2> FieldsColumns = {QStringLiteral("Наименование"), QStringLiteral("Описание")};

void RunFind(int opened, const GridSearch& search, const TFindDialog& dialog)
{
    // The dialog is modeless, so a press can come long after the check made when it was shown.
    if (opened == 1)
        SearchNext(search, dialog.FindText());
}

} // namespace

void TMainForm::createFindDialogs()
{
    FindDialog1 = new TFindDialog(QStringLiteral("FindDialog1"), this);
    FindDialog1->SetOptions(TFindDialog::frDown | TFindDialog::frHideMatchCase | TFindDialog::frHideWholeWord
                            | TFindDialog::frHideUpDown);
    FindDialog1->OnFind = [this] { FindDialog1Find(); };
    FindDialog2 = new TFindDialog(QStringLiteral("FindDialog2"), this);
    FindDialog2->SetOptions(TFindDialog::frDown);
    FindDialog2->OnFind = [this] { FindDialog2Find(); };
}

void TMainForm::ShowFindDialog1IfOpened()
{
    if (Opened == 1)
        FindDialog1->Execute();
}

void TMainForm::DBGrid2KeyDown(quint16& Key, Qt::KeyboardModifiers)
{
    if (Key == VirtualKeys::F4 && Opened == 1)
        FindDialog2->Execute();
}

void TMainForm::FindDialog1Find()
{
    RunFind(Opened, {*DBGrid1, *ADOQuery1, FindPos1, FindText1, TableListColumns}, *FindDialog1);
}

void TMainForm::FindDialog2Find()
{
    RunFind(Opened, {*DBGrid2, *ADOQuery2, FindPos2, FindText2, FieldsColumns}, *FindDialog2);
}
