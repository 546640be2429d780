#include "app/TMainForm.h"

void TMainForm::createFindDialogs() {}
void TMainForm::DBGrid2KeyDown(quint16&, Qt::KeyboardModifiers) {}
void TMainForm::FindDialog1Find() {}
void TMainForm::FindDialog2Find() {}
