#include "app/TMainForm.h"

void TMainForm::DBGrid1KeyDown(quint16&, Qt::KeyboardModifiers) {}
void TMainForm::DBGrid1DblClick() {}
