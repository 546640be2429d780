#pragma once

// A scenario is a list of steps: what a user does in the main window, and what another client
// does to the database between two of them. Every choice a step makes is drawn when the list is
// made, so that the same list replays the same way and any part of it can be dropped.

#include <QList>
#include <QString>
#include <Qt>

namespace Scenario {

enum class Act {
    Open,              // the Open command, accepting the dialog as it stands
    Show,              // F5 on a table, waiting for its rows
    ShowWhileChanging, // F5, and another client's change while the rows load
    Structure,         // Enter on a table
    StopLoad,          // F5, and Esc at once in the content grid
    Key,               // a key that moves in the content grid
    Wheel,             // the mouse wheel over the content grid
    ScrollDrag,        // the row scroll bar dragged to a point
    Edit,              // a value typed into a cell, then the cell left
    Insert,            // Insert, and a new key typed into the first column
    Delete,            // Ctrl+Delete, answered yes or no
    Copy,              // a block selected with Shift and the arrows, copied with Ctrl+C
    OtherClient,       // another client's statement on the table shown
};

// How a typed cell is left.
enum class Leave { Down, Up, Tab, Enter, ClickElsewhere, Scroll };

// What the other client does to one row.
enum class Change { Insert, Update, Delete, Rekey, Upsert };

struct Step {
    Act act;
    int table = 0;                    // Show, ShowWhileChanging, Structure, StopLoad
    Qt::Key key = Qt::Key_unknown;    // Key
    Qt::KeyboardModifiers modifiers;  // Key
    Leave leave = Leave::Down;        // Edit
    Change change = Change::Insert;   // OtherClient, ShowWhileChanging
    bool answer = false;              // Delete
    int draw = 0;                     // a number drawn for the choices made against the window as it is
    int serial = 0;                   // the step's place in the list it was made in: new keys from it never collide
};

QString Describe(const Step& step);
QString Describe(const QList<Step>& steps);

// A list of steps, the same for the same seed; the first shows a table.
QList<Step> MakeSteps(quint32 seed, int length);

} // namespace Scenario
