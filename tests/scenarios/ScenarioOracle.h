#pragma once

// What must hold after every step of a scenario: the rows the content grid shows, read through
// its model and through its accessible table, are the database's rows as a connection of the
// test's own reads them; every edit the user left is in the database or was refused with an
// error box that left the typed value in sight; a status line that reads complete stands for
// rows that are one reading of the table.

#include "support/TestSupport.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class TMainForm;

namespace Scenario {

struct TableShape;

// A broken invariant: its kind (so that shrinking keeps to the same fault) and what was seen.
struct Failure {
    QString kind;
    QString detail;
};

// A value typed into a row that is not yet known to be saved.
struct TypedValue {
    QString original; // the row's key as loaded; empty for a new row
    QString key;      // the row's key once saved: the typed one where the key itself was typed
    int column;
    QString text;
    int table = -1;   // the table shown as it was typed
};

class Oracle {
public:
    // Invariants of the kinds ignored are not checked: a fault already known does not hide
    // the others behind it while the scenarios look for more.
    Oracle(TMainForm& form, QSqlDatabase db, const TestSupport::ErrorBoxCapture& box, const QSet<QString>& ignored);

    // F5 on a table: the rows it loads are read afresh, whatever another client did before.
    void Shown(int table);
    int ShownTable() const { return shown_; }
    // Keys of the shown table's rows that another client changed after its load began: what the
    // grid shows of them may be older than the database.
    void Changed(const QStringList& keys);
    // The user typed into the row being edited.
    void Typed(const TypedValue& value);
    // Whether the step moved the current row away from the row being edited, so that the row
    // must be saved or refused now.
    void LeftRow() { left_ = true; }

    // The invariants after a step; a refused edit found there is for the caller to undo.
    std::optional<Failure> Check();
    bool RefusalToUndo() const { return refused_; }
    // A delete answered: the row is gone, or is still there, or was refused with an error box.
    std::optional<Failure> CheckDelete(const QString& key, bool answered);
    // Ctrl+C put the block of the grid's rows and columns given on the clipboard.
    std::optional<Failure> CheckCopy(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // The load just ended: a status line that reads complete stands for every row of one of
    // these readings of the table (as many rows, the same values, in any order).
    std::optional<Failure> CheckComplete(const QList<TestSupport::Rows>& readings);

    // Every row of the shown table as the test's connection reads it now.
    TestSupport::Rows ReadTable() const { return ReadTable(shown_, std::nullopt); }

private:
    std::optional<Failure> Found(const QString& kind, const QString& detail) const;
    const TableShape& Shape() const;
    // The rows of a keyed table with these keys; every row without keys, or of a keyless table.
    TestSupport::Rows ReadTable(int table, const std::optional<QStringList>& keys) const;
    QHash<QString, QStringList> ReadByKey(int table, const QStringList& keys) const;
    std::optional<Failure> CheckErrors();
    std::optional<Failure> CheckRowsInView();
    std::optional<Failure> CheckTyped();
    std::optional<Failure> CheckRow(int row, const QStringList& shown, const QHash<QString, QStringList>& stored,
        const TestSupport::Rows& table) const;
    bool EditOpen() const;
    bool StatusReadsComplete() const;

    TMainForm& form_;
    QSqlDatabase db_;
    const TestSupport::ErrorBoxCapture& box_;
    QSet<QString> ignored_;
    int shown_ = -1;
    QSet<QString> changed_;
    QList<TypedValue> typed_;
    bool left_ = false;
    bool refused_ = false;
    qsizetype errorsSeen_ = 0;
    QStringList newErrors_;
};

} // namespace Scenario
