#pragma once

// Plays a scenario's steps on the real main window as a user does (keys, clicks, the wheel,
// the scroll bar), and the other client's statements on the test's own connection, telling the
// oracle what it must expect.

#include "ScenarioOracle.h"
#include "ScenarioSteps.h"

#include <QString>
#include <Qt>
#include <optional>

class QLineEdit;
class QWidget;
class TDBGrid;
class TMainForm;
namespace TestSupport {
class MainWindowFixture;
}

namespace Scenario {

class ScenarioDatabase;

class Player {
public:
    Player(TestSupport::MainWindowFixture& window, ScenarioDatabase& database, Oracle& oracle);

    // A failure found inside the step itself (a copy, a delete, a status line as a load ends).
    std::optional<Failure> Play(const Step& step);
    // Esc twice in the content grid, as a user undoes a row the database refused.
    void UndoRow();
    // The longest one key, click or command held the window in the steps so far, in ms.
    qint64 LongestHold() const { return longestHold_; }

private:
    TMainForm& Form() const;
    TDBGrid& Grid() const;
    std::optional<Failure> Show(const Step& step);
    void Structure(const Step& step);
    void Edit(const Step& step);
    void Leave(const Step& step, int row, int column);
    void Insert(const Step& step);
    std::optional<Failure> Delete(const Step& step);
    std::optional<Failure> Copy(const Step& step);
    void Wheel(int draw);
    void ScrollDrag(int draw);
    void MoveKey(const Step& step);
    // F5 on a table, with the window's handling of it timed.
    void PressF5(int table);
    bool WaitForLoad();
    // A key in the content grid, or in its cell editor while that has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Type(const QString& text);
    void Click(int row, int column);
    QWidget* Target();
    // The open cell editor of the content grid, when it has the focus.
    QLineEdit* CellEditor() const;
    template <typename F> void Timed(F&& action);
    QString TypedText(const Step& step, int column) const;
    bool Editing() const;
    int CurrentRow() const;

    TestSupport::MainWindowFixture& window_;
    ScenarioDatabase& database_;
    Oracle& oracle_;
    qint64 longestHold_ = 0;
};

} // namespace Scenario
