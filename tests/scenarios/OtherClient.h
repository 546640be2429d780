#pragma once

// Another client of the database: one statement on one row of a table, on a connection that is
// not the window's.

#include "ScenarioSteps.h"

#include <QSqlDatabase>
#include <QStringList>

namespace Scenario {

// Runs the step's change on the table; returns the keys of the rows it touched (none for a
// keyless table, where it only inserts).
QStringList ChangeTable(QSqlDatabase db, int table, const Step& step);

} // namespace Scenario
