#include "app/TMainForm.h"
#include "platform/dataset/TADOQuery.h"

// The content grid keeps the query's own answer to a failed save or edit: the error goes on
// to the error box, and the row stays in edit with what the user typed.
void TMainForm::ADOQuery4PostError(TADOQuery*, const EDatabaseError&, TDataAction&) {}

void TMainForm::ADOQuery4EditError(TADOQuery*, const EDatabaseError&, TDataAction&) {}
