#include "ScenarioRun.h"

#include "ScenarioPlayer.h"
#include "support/TestSupport.h"

namespace Scenario {

namespace {

// The README's limits on what may hold the window: connecting to a server and waiting for a
// lock (Limits/ConnectSeconds, Limits/LockWaitSeconds) are 5 s each by default.
constexpr qint64 LongestHoldMilliseconds = 5000;

} // namespace

std::optional<Outcome> Run(Configuration configuration, const QList<Step>& steps, const QSet<QString>& ignored)
{
    ScenarioDatabase database(configuration);
    TestSupport::ErrorBoxCapture box;
    TestSupport::MainWindowFixture window(database.DataSource(), database.User(), database.Password());
    window.Open();
    Oracle oracle(window.Form(), database.Connection(), box, ignored);
    Player player(window, database, oracle);
    for (int i = 0; i < steps.size(); ++i) {
        std::optional<Failure> failure = player.Play(steps.at(i));
        if (!failure)
            failure = oracle.Check();
        if (!failure && player.LongestHold() > LongestHoldMilliseconds)
            failure = Failure {"wait", QStringLiteral("the window was held %1 ms").arg(player.LongestHold())};
        if (failure)
            return Outcome {i, *failure};
        if (oracle.RefusalToUndo())
            player.UndoRow();
    }
    return {};
}

} // namespace Scenario
