#pragma once

class TMainForm;

// Shows the fields and keys of the table in the table list's current row, with its name
// above both grids. A failing step ends the work at once and leaves the earlier steps
// done; the error goes to the caller.
void RunStructureSteps(TMainForm& form);
