#pragma once

// The shortest list of steps found that still breaks the same invariant: steps are dropped in
// runs, halving the run's length whenever no run of it can go, each candidate replayed from a
// fresh database.

#include "ScenarioRun.h"

namespace Scenario {

struct Shrunk {
    QList<Step> steps;
    Failure failure;
};

// failing ends with the step that broke the invariant of kind failure.kind; at most
// replays candidates are tried.
Shrunk Shrink(Configuration configuration, const QSet<QString>& ignored, QList<Step> failing, Failure failure, int replays);

} // namespace Scenario
