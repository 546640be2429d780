/*
 * Turns scenario steps into key, mouse and wheel events on the main window, or into another
 * client's changes. Play sends each step to its own method, which tells the oracle about the
 * values typed, the rows left and the tables shown that its later checks need. Showing, deleting
 * and copying can return a failure at once; the other steps leave judgement to the oracle's Check
 * after Play. Most input runs through Timed, so one maximum covers the whole scenario.
 */
#include "ScenarioPlayer.h"

#include "OtherClient.h"
#include "ScenarioDatabase.h"
#include "ScenarioTables.h"
#include "app/TMainForm.h"
#include "browse/LoadTestSupport.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/ResultSelection.h"
#include "platform/widgets/TDBGrid.h"
#include "support/EditingFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace Scenario {

namespace {

// A load of the scenario's tables ends in well under this; one still running is a fault the
// step's checks report.
constexpr int LoadMilliseconds = 30000;
// Qt gives wheel angles in eighths of a degree, so a usual notch of 15 degrees is 120.
constexpr int WheelNotch = 120;
// Tables up to this many rows are compared whole with the grid as their load ends.
constexpr int WholeReadingRows = 1000;

} // namespace

Player::Player(TestSupport::MainWindowFixture& window, ScenarioDatabase& database, Oracle& oracle)
    : window_(window), database_(database), oracle_(oracle)
{
}

TMainForm& Player::Form() const
{
    return window_.Form();
}

TDBGrid& Player::Grid() const
{
    return *window_.Form().DBGrid4;
}

// An open new row counts as editing too, so Insert, Delete and Copy do nothing until the row is
// saved or undone.
bool Player::Editing() const
{
    const TDataSetState state = Form().ADOQuery4->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

int Player::CurrentRow() const
{
    return Grid().CurrentCell().row();
}

// Measures only until the handler returns and keeps the maximum over all steps; a load that goes
// on afterwards is not counted, nor is the waiting in WaitForLoad.
template <typename F> void Player::Timed(F&& action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    longestHold_ = std::max(longestHold_, clock.elapsed());
}

std::optional<Failure> Player::Play(const Step& step)
{
    // Read before the step acts: with no open dataset, edits, inserts, deletes and copies are
    // skipped and count as passed.
    const bool active = Form().ADOQuery4->Active();
    switch (step.act) {
    case Act::Open: Timed([this] { window_.Open(); }); break;
    case Act::Show:
    case Act::ShowWhileChanging:
    case Act::StopLoad: return Show(step);
    case Act::Structure: Structure(step); break;
    case Act::Key: MoveKey(step); break;
    case Act::Wheel: Wheel(step.draw); break;
    case Act::ScrollDrag: ScrollDrag(step.draw); break;
    case Act::Edit: if (active) Edit(step); break;
    case Act::Insert: if (active) Insert(step); break;
    case Act::Delete: return active ? Delete(step) : std::nullopt;
    case Act::Copy: return active ? Copy(step) : std::nullopt;
    case Act::OtherClient:
        // The oracle's table is -1 until a first Show succeeds, and until then there is nothing to
        // change.
        if (oracle_.ShownTable() >= 0)
            oracle_.Changed(ChangeTable(database_.Connection(), oracle_.ShownTable(), step));
        break;
    }
    return {};
}

void Player::PressF5(int table)
{
    TestSupport::SelectTable(Form(), Table(table).name);
    Timed([this] { TestSupport::PressKey(Form(), Qt::Key_F5); });
}

bool Player::WaitForLoad()
{
    return LoadTest::WaitFor([this] { return !Form().ADOQuery4->Loading(); }, LoadMilliseconds);
}

std::optional<Failure> Player::Show(const Step& step)
{
    PressF5(step.table);
    // A refused save of the row being typed stops F5 before it shows anything.
    const bool shown = Form().Lall->text().endsWith(": " + Table(step.table).name) && !Editing();
    if (shown)
        oracle_.Shown(step.table);
    // A long table is read whole only by the program: its rows in view are checked at each step.
    const bool readWhole = shown && Table(step.table).rows <= WholeReadingRows;
    // A load that overlaps the other client's change may rightly show the table from before or
    // after it, so both readings are kept and matching either one will do.
    QList<TestSupport::Rows> readings;
    if (readWhole)
        readings << oracle_.ReadTable();
    if (shown && step.act == Act::ShowWhileChanging) {
        oracle_.Changed(ChangeTable(database_.Connection(), oracle_.ShownTable(), step));
        if (readWhole)
            readings << oracle_.ReadTable();
    }
    if (shown && step.act == Act::StopLoad) {
        // Focus goes to the grid itself first, so that Esc reaches the grid and not a widget that
        // F5 left focused.
        Grid().setFocus();
        Press(Qt::Key_Escape);
    }
    // A third of the time the user goes on while the rows load.
    if (step.act == Act::Show && step.draw % 3 == 0)
        return std::nullopt;
    // The wait also covers an F5 that was refused; readWhole is false then, so no rows are
    // compared.
    if (!WaitForLoad())
        return Failure {"wait", QStringLiteral("the load of %1 was still running after %2 ms").arg(Table(step.table).name).arg(LoadMilliseconds)};
    return readWhole ? oracle_.CheckComplete(readings) : std::nullopt;
}

// The oracle is not told of this step, so the table it holds as shown stays the same.
void Player::Structure(const Step& step)
{
    TestSupport::SelectTable(Form(), Table(step.table).name);
    Timed([this] { TestSupport::PressKey(Form(), Qt::Key_Return); });
}

void Player::MoveKey(const Step& step)
{
    // Position and row count are taken before the key, which may change both. With 10 rows and the
    // current one at 9, Down still counts as leaving, but Page Down does not.
    const int before = CurrentRow();
    const int rows = Grid().DataSource()->rowCount();
    Press(step.key, step.modifiers);
    // Keys that move the current row to another leave the row being edited; Down on the last
    // row saves it too.
    const bool down = step.key == Qt::Key_Down || step.key == Qt::Key_PageDown
        || (step.key == Qt::Key_End && step.modifiers == Qt::ControlModifier);
    const bool up = step.key == Qt::Key_Up || step.key == Qt::Key_PageUp
        || (step.key == Qt::Key_Home && step.modifiers == Qt::ControlModifier);
    if ((step.key == Qt::Key_Down && rows > 0) || (down && before + 1 < rows) || (up && before > 0))
        oracle_.LeftRow();
}

// Serial numbers keep typed keys apart as long as the steps' serials differ. Elsewhere a draw of
// 123456 gives 23456 in a numeric column, 23456.75 if its type starts with "numeric", and a letter
// before 23456 in a text column.
QString Player::TypedText(const Step& step, int column) const
{
    const TableShape& table = Table(oracle_.ShownTable());
    if (column == 0 && table.keyed)
        return QString::number(RekeyedByUser + step.serial);
    if (!IsNumeric(table, column))
        return QStringLiteral("В") + QString::number(step.draw % 100000);
    if (table.types.at(column).startsWith("numeric"))
        return QString::number(step.draw % 100000) + QStringLiteral(".75");
    return QString::number(step.draw % 100000);
}

void Player::Edit(const Step& step)
{
    const int row = CurrentRow();
    const int columns = Grid().DataSource()->columnCount();
    if (row < 0 || columns == 0 || oracle_.ShownTable() < 0)
        return;
    // Half the time the user types where the cursor is; else clicks another cell of the row first.
    const int current = Grid().CurrentCell().column();
    // An odd draw stays in the current column; a draw of 8 with 3 columns picks 8 / 2 % 3 = 1.
    const int column = step.draw % 2 && current >= 0 ? current : step.draw / 2 % columns;
    const bool keyed = Table(oracle_.ShownTable()).keyed;
    // The key is read before typing, which may overwrite it; a row still being inserted has no
    // stored key, so it stays empty.
    const QString original = Editing() && Form().ADOQuery4->State() == TDataSetState::dsInsert
        ? QString() : Grid().DataSource()->index(row, 0).data().toString();
    if (column != current)
        Click(row, column);
    // A cell already being typed in keeps its editor: its text is replaced as a user does it.
    if (CellEditor())
        Press(Qt::Key_A, Qt::ControlModifier);
    Type(TypedText(step, column));
    if (!Editing())
        return;
    // The editor's text is preferred to the keys sent, so the oracle expects whatever the editor
    // made of them.
    const QString text = CellEditor() ? CellEditor()->text() : TypedText(step, column);
    // Typing 900 over key 5 records 5 as the original and 900 as the key to look for once saved;
    // in other columns both are the original.
    oracle_.Typed({original, keyed && column == 0 ? text : original, column, text});
    Leave(step, row, column);
}

// Only moves to another row, and Down, tell the oracle that the row must now be saved or refused;
// Tab, Enter and the wheel leave it pending.
void Player::Leave(const Step& step, int row, int column)
{
    switch (step.leave) {
    case Leave::Down: oracle_.LeftRow(); Press(Qt::Key_Down); break;
    case Leave::Up: if (row > 0) oracle_.LeftRow(); Press(Qt::Key_Up); break;
    case Leave::Tab: Press(Qt::Key_Tab); break;
    case Leave::Enter: Press(Qt::Key_Return); break;
    case Leave::Scroll: Wheel(step.draw); break;
    case Leave::ClickElsewhere: {
        const int rows = Grid().DataSource()->rowCount();
        // Clamped to rows that exist, and to at least 1 so the modulo below never divides by zero.
        const int inView = std::max(1, std::min(Grid().RowsInView(), rows - Grid().TopRow()));
        int other = Grid().TopRow() + step.draw / 7 % inView;
        // The edited row itself is swapped for the one below, or the one above at the bottom of
        // the view; if that falls outside the view, nothing is clicked.
        if (other == row)
            other = row + 1 < Grid().TopRow() + inView ? row + 1 : row - 1;
        if (other < Grid().TopRow() || other == row || other >= rows)
            return;
        oracle_.LeftRow();
        Click(other, column);
        break;
    }
    }
}

// The new row is left open with its first column typed; a later step makes it saved or refused.
void Player::Insert(const Step& step)
{
    if (Editing() || oracle_.ShownTable() < 0)
        return;
    Press(Qt::Key_Insert);
    if (!Editing())
        return;
    const bool keyed = Table(oracle_.ShownTable()).keyed;
    const QString text = keyed ? QString::number(InsertedByUser + step.serial) : QStringLiteral("Н") + QString::number(step.serial);
    Timed([this] { Grid().SetCurrentCell(CurrentRow(), 0); });
    Type(text);
    oracle_.Typed({QString(), text, 0, text});
}

std::optional<Failure> Player::Delete(const Step& step)
{
    const int row = CurrentRow();
    if (Editing() || row < 0 || Grid().DataSource()->rowCount() == 0)
        return {};
    // Read now, since the row may be gone once the key press returns.
    const QString key = Grid().DataSource()->index(row, 0).data().toString();
    // Must exist before the key press, which returns only after the window has handled it.
    EditingTest::DeleteAnswer answer(step.answer);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    return oracle_.CheckDelete(key, step.answer);
}

std::optional<Failure> Player::Copy(const Step& step)
{
    const QModelIndex current = Grid().CurrentCell();
    if (Editing() || !current.isValid())
        return {};
    // Clamped at the grid's last row and column: a draw of 5 asks for 2 rows down and 1 column
    // right, but on the last row only for the column.
    const int down = std::min(step.draw % 3, Grid().DataSource()->rowCount() - 1 - current.row());
    const int right = std::min(step.draw / 3 % 2, Grid().DataSource()->columnCount() - 1 - current.column());
    for (int i = 0; i < down; ++i)
        Press(Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < right; ++i)
        Press(Qt::Key_Right, Qt::ShiftModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    // Shift with an arrow stretches the block from where the last one began, as in any grid:
    // the block is the one the grid has selected, and its values must be the database's.
    const std::vector<CellBlock> blocks = Grid().Selection()->Blocks();
    if (blocks.size() != 1)
        return Failure {"copy", QStringLiteral("Ctrl+C with %1 blocks selected").arg(blocks.size())};
    const CellBlock& block = blocks.front();
    return oracle_.CheckCopy(block.top, block.bottom, block.left, block.right);
}

void Player::Wheel(int draw)
{
    QWidget* viewport = Grid().viewport();
    const QPointF at(20, 20);
    // One to three notches, downwards for an odd draw: 4 gives +2, 5 gives -3.
    const int notches = (draw % 3 + 1) * (draw % 2 ? -1 : 1);
    QWheelEvent event(at, viewport->mapToGlobal(at), {}, QPoint(0, notches * WheelNotch), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    Timed([&] { QApplication::sendEvent(viewport, &event); });
}

void Player::ScrollDrag(int draw)
{
    QScrollBar* bar = Grid().RowScrollBar();
    // Widened to 64 bits because a large maximum times 1000 would overflow an int; a draw of 500
    // lands halfway.
    const int to = int(qint64(bar->maximum()) * (draw % 1001) / 1000);
    Timed([&] {
        // Holding the slider down makes Qt signal a press, a move and a release, as in a real
        // drag.
        bar->setSliderDown(true);
        bar->setSliderPosition(to);
        bar->setSliderDown(false);
    });
}

// Press looks up its target each time, so if the first Esc closes the cell editor, the second goes
// to the grid.
void Player::UndoRow()
{
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
}

QLineEdit* Player::CellEditor() const
{
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor && Grid().isAncestorOf(editor) ? editor : nullptr;
}

// Takes the focus back to the grid when an earlier step left it elsewhere, but keeps an open
// editor focused.
QWidget* Player::Target()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == &Grid() || Grid().isAncestorOf(focus)))
        return focus;
    Grid().setFocus();
    return &Grid();
}

void Player::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = Target();
    Timed([&] { QTest::keyClick(target, key, modifiers); });
}

void Player::Type(const QString& text)
{
    for (const QChar c : text) {
        // Qt's key codes match upper-case ASCII, so "a" is sent as Key_A; other letters have no
        // such code here and travel only as the event's text.
        const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        // Looked up for every character, because the first may open an editor that must receive
        // the rest.
        QWidget* target = Target();
        Timed([&] { QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier); });
    }
}

void Player::Click(int row, int column)
{
    const QPoint at = Grid().CellRect(row, column).center();
    Timed([&] { QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, at); });
}

} // namespace Scenario
