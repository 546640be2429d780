/*
 * Turns a seed into a repeatable list of steps and puts steps into words for a failure report.
 * MakeSteps runs one generator through the whole list, taking the act and the key move from
 * weighted tables and the other fields from plain ranges. Describe then reads just the fields that
 * a step's act uses. The only data shared are constant tables, so equal seeds and lengths give
 * equal lists as long as the weights, the order of draws and the number of tables stay the same.
 */
#include "ScenarioSteps.h"

#include "ScenarioTables.h"

#include <QKeySequence>
#include <QRandomGenerator>

namespace Scenario {

namespace {

struct Weighted {
    Act act;
    int weight;
};

// Moving about and typing are what users do most; each command still comes up several times
// in a list of a few dozen steps.
const QList<Weighted> Weights = {
    {Act::Open, 1}, {Act::Show, 7}, {Act::ShowWhileChanging, 2}, {Act::Structure, 2}, {Act::StopLoad, 1},
    {Act::Key, 14}, {Act::Wheel, 2}, {Act::ScrollDrag, 2}, {Act::Edit, 9}, {Act::Insert, 2},
    {Act::Delete, 2}, {Act::Copy, 2}, {Act::OtherClient, 5},
};

struct Move {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int weight;
};

// Paging down outweighs paging up, so that lists reach the far rows of a long table.
const QList<Move> Moves = {
    {Qt::Key_PageDown, Qt::NoModifier, 6}, {Qt::Key_PageUp, Qt::NoModifier, 2},
    {Qt::Key_End, Qt::ControlModifier, 1}, {Qt::Key_Home, Qt::ControlModifier, 1},
    {Qt::Key_Down, Qt::NoModifier, 3}, {Qt::Key_Up, Qt::NoModifier, 2},
    {Qt::Key_Right, Qt::NoModifier, 2}, {Qt::Key_Left, Qt::NoModifier, 2},
};

// Chooses by weight: a number below the sum of weights is walked down the list, losing each weight
// it passes. Moves sum to 19, so a draw of 7 passes PageDown (7 - 6 = 1) and lands on PageUp, as 1
// < 2. The list must not be empty and its weights must be positive.
template <typename T> const T& Pick(QRandomGenerator& random, const QList<T>& choices)
{
    int total = 0;
    for (const T& choice : choices)
        total += choice.weight;
    int at = random.bounded(total);
    for (const T& choice : choices) {
        if (at < choice.weight)
            return choice;
        at -= choice.weight;
    }
    // Not reached while weights are positive, since at starts below their sum.
    return choices.last();
}

QString LeaveName(Leave leave)
{
    switch (leave) {
    case Leave::Down: return "Down";
    case Leave::Up: return "Up";
    case Leave::Tab: return "Tab";
    case Leave::Enter: return "Enter";
    case Leave::ClickElsewhere: return "a click on another row";
    case Leave::Scroll: return "the wheel";
    }
    return {};
}

QString ChangeName(Change change)
{
    switch (change) {
    case Change::Insert: return "insert";
    case Change::Update: return "update";
    case Change::Delete: return "delete";
    case Change::Rekey: return "re-key";
    case Change::Upsert: return "upsert";
    }
    return {};
}

} // namespace

QString Describe(const Step& step)
{
    // Looked up before the act is known, so step.table must be a valid index even for a step that
    // names no table.
    const QString table = Table(step.table).name;
    const QString draw = QStringLiteral(" [%1]").arg(step.draw);
    switch (step.act) {
    case Act::Open: return "Open";
    case Act::Show: return "F5 on " + table + (step.draw % 3 == 0 ? ", going on at once" : "");
    case Act::ShowWhileChanging: return "F5 on " + table + " while another client runs an " + ChangeName(step.change) + draw;
    case Act::Structure: return "Enter on " + table;
    case Act::StopLoad: return "F5 on " + table + ", Esc at once";
    // The modifiers occupy other bits than the key, so or-ing them gives one key code, which
    // prints as "Ctrl+End".
    case Act::Key: return "key " + QKeySequence(int(step.modifiers) | step.key).toString();
    case Act::Wheel: return "wheel" + draw;
    case Act::ScrollDrag: return "scroll bar dragged" + draw;
    case Act::Edit: return "type into a cell, leave by " + LeaveName(step.leave) + draw;
    case Act::Insert: return "Insert, type a new key" + draw;
    case Act::Delete: return QString("Ctrl+Delete answered ") + (step.answer ? "yes" : "no");
    case Act::Copy: return "copy a block with Ctrl+C" + draw;
    case Act::OtherClient: return "another client's " + ChangeName(step.change) + draw;
    }
    return {};
}

QString Describe(const QList<Step>& steps)
{
    QStringList lines;
    // Numbered by serial, not by position: a list with steps dropped shows gaps, such as 0, 7, 12,
    // and its numbers still match the full list.
    for (const Step& step : steps)
        lines << QStringLiteral("  %1. %2").arg(step.serial).arg(Describe(step));
    return lines.join('\n');
}

QList<Step> MakeSteps(quint32 seed, int length)
{
    QRandomGenerator random(seed);
    QList<Step> steps;
    for (int i = 0; i < length; ++i) {
        // The first step takes no draw for its act, because Pick is not called for it.
        Step step {i == 0 ? Act::Show : Pick(random, Weights).act};
        step.serial = i;
        // The fields from here on are drawn whatever the act, so an act's needs never shift the
        // draws of later steps.
        step.table = random.bounded(int(Tables().size()));
        const Move& move = Pick(random, Moves);
        step.key = move.key;
        step.modifiers = move.modifiers;
        // The bounds here and below are the sizes of Leave and Change; a value added to either is
        // drawn only once its bound grows too.
        step.leave = Leave(random.bounded(6));
        step.change = Change(random.bounded(5));
        step.answer = random.bounded(2) == 1;
        step.draw = random.bounded(1'000'000);
        steps << step;
    }
    return steps;
}

} // namespace Scenario
