#pragma once

// One scenario from a fresh database to its end or its first broken invariant.

#include "ScenarioDatabase.h"
#include "ScenarioOracle.h"
#include "ScenarioSteps.h"

#include <optional>

namespace Scenario {

struct Outcome {
    int step;        // the index in the list of the step after which the invariant broke
    Failure failure;
};

// Invariants of the kinds ignored are not checked.
std::optional<Outcome> Run(Configuration configuration, const QList<Step>& steps, const QSet<QString>& ignored);

} // namespace Scenario
