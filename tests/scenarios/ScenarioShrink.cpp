/*
 * Shortens a failing scenario by cutting out runs of steps and replaying what is left, keeping a
 * cut only if the same kind of failure returns.
 */
#include "ScenarioShrink.h"

namespace Scenario {

Shrunk Shrink(Configuration configuration, const QSet<QString>& ignored, QList<Step> failing, Failure failure, int replays)
{
    // Eight steps are tried in runs of 4, then 2, then 1.
    qsizetype run = failing.size() / 2;
    while (run >= 1 && replays > 0) {
        bool dropped = false;
        for (qsizetype at = 0; at < failing.size() && replays > 0; --replays) {
            QList<Step> candidate = failing;
            candidate.remove(at, std::min(run, failing.size() - at));
            const std::optional<Outcome> outcome = candidate.isEmpty() ? std::nullopt : Run(configuration, candidate, ignored);
            if (outcome && outcome->failure.kind == failure.kind) {
                // What follows the step that broke it is never needed.
                failing = candidate.mid(0, outcome->step + 1);
                failure = outcome->failure;
                dropped = true;
            } else {
                // After a successful cut the position stays, since later steps have moved into it.
                at += run;
            }
        }
        if (!dropped)
            run /= 2;
    }
    return {failing, failure};
}

} // namespace Scenario
