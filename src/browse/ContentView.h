#pragma once

class TMainForm;

// Shows every row of the table named in the table list's current row, with its name above
// the content grid. Throws on a name that the table-name rule refuses and on any database
// error, leaving the content query closed and the caption as it was.
void RunContentSteps(TMainForm& form);
