#include "ScenarioRun.h"
#include "ScenarioShrink.h"

#include <QTest>

using namespace Scenario;

namespace {

// What CI runs on each configuration and locale: enough steps to cross every pair of
// commands a few times, few enough that the whole label takes minutes on two cores.
constexpr int DefaultSequences = 5;
constexpr int DefaultSteps = 60;
constexpr int DefaultReplays = 40;

int Setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// DICTVIEW_SCENARIO_SEEDS is FIRST or FIRST-LAST; by default the first few seeds.
QPair<quint32, quint32> Seeds()
{
    const QString seeds = qEnvironmentVariable("DICTVIEW_SCENARIO_SEEDS");
    if (seeds.isEmpty())
        return {1, DefaultSequences};
    const quint32 first = seeds.section('-', 0, 0).toUInt();
    const QString last = seeds.section('-', 1, 1);
    return {first, last.isEmpty() ? first : last.toUInt()};
}

} // namespace

// Random sequences of a user's commands and another client's changes, on the configuration
// named by DICTVIEW_SCENARIO_CONFIG, each checked against the database after every step.
class TestScenarios : public QObject {
    Q_OBJECT

private slots:
    void gridEqualsTheDatabaseAfterEveryStep()
    {
        const QString name = qEnvironmentVariable("DICTVIEW_SCENARIO_CONFIG", "sqlite-rollback");
        const Configuration configuration = ConfigurationNamed(name);
        const int length = Setting("DICTVIEW_SCENARIO_STEPS", DefaultSteps);
        const int replays = Setting("DICTVIEW_SCENARIO_REPLAYS", DefaultReplays);
        const auto [first, last] = Seeds();
        // DICTVIEW_SCENARIO_IGNORE: kinds of invariant not to check, comma-separated.
        const QStringList kinds = qEnvironmentVariable("DICTVIEW_SCENARIO_IGNORE").split(',', Qt::SkipEmptyParts);
        const QSet<QString> ignored(kinds.begin(), kinds.end());
        QStringList failures;
        for (quint32 seed = first; seed <= last; ++seed) {
            const QList<Step> steps = MakeSteps(seed, length);
            const std::optional<Outcome> outcome = Run(configuration, steps, ignored);
            if (!outcome)
                continue;
            const Shrunk shrunk = Shrink(configuration, ignored, steps.mid(0, outcome->step + 1), outcome->failure, replays);
            const QString report = QStringLiteral("%1, LANG=%2, seed %3: %4: %5\nshortest steps found:\n%6")
                                       .arg(name, qEnvironmentVariable("LANG")).arg(seed)
                                       .arg(shrunk.failure.kind, shrunk.failure.detail, Describe(shrunk.steps));
            qWarning().noquote() << report;
            failures << report;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n\n")));
    }
};

QTEST_MAIN(TestScenarios)
#include "tst_scenarios.moc"
