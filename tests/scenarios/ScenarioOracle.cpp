/*
 * Judges what the main form shows against what a connection of the test's own reads from the
 * database. The scenario reports the table shown, the keys another client changed and the values
 * typed, and the checks use this record to decide which differences are allowed. Check looks at
 * new error boxes first, then at the rows in view, then at what became of the typed values, since
 * a refusal found in the first part changes what the last one expects. Completeness, deletes and
 * copies have checks of their own. A check returns a failure or nothing, and kinds the test
 * ignores count as nothing.
 */
#include "ScenarioOracle.h"

#include "ScenarioTables.h"
#include "app/TMainForm.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace Scenario {

using TestSupport::Rows;

namespace {

QString Written(const QStringList& row)
{
    return '[' + row.join(" | ") + ']';
}

// Works on a copy, so that two readings can be compared whatever order their rows came in;
// duplicates stay.
Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The grid's row as its model gives it.
QStringList ModelRow(const TDBGrid& grid, int row)
{
    QStringList cells;
    for (int column = 0; column < grid.DataSource()->columnCount(); ++column)
        cells << grid.DataSource()->index(row, column).data().toString();
    return cells;
}

// The grid's row as a screen reader reads it through the table interface; a cell that
// answers for another row or column shows where it says it is.
QStringList AccessibleRow(TDBGrid& grid, int row)
{
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        QAccessibleInterface* cell = table->cellAt(row, column);
        // A missing cell becomes text, so it shows up as a difference from the model's row.
        if (!cell) {
            cells << QStringLiteral("<no cell>");
            continue;
        }
        const QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QString text = cell->text(QAccessible::Name);
        if (place && (place->rowIndex() != row || place->columnIndex() != column))
            text += QStringLiteral(" <cell %1,%2>").arg(place->rowIndex()).arg(place->columnIndex());
        cells << text;
    }
    return cells;
}

} // namespace

Oracle::Oracle(TMainForm& form, QSqlDatabase db, const TestSupport::ErrorBoxCapture& box, const QSet<QString>& ignored)
    : form_(form), db_(db), box_(box), ignored_(ignored)
{
}

std::optional<Failure> Oracle::Found(const QString& kind, const QString& detail) const
{
    if (ignored_.contains(kind))
        return {};
    return Failure {kind, detail};
}

// The changed keys belong to the table shown before. Typed values are kept, as they carry their
// own table and may still be waiting to be checked.
void Oracle::Shown(int table)
{
    shown_ = table;
    changed_.clear();
}

void Oracle::Changed(const QStringList& keys)
{
    for (const QString& key : keys)
        changed_.insert(key);
}

// Keeps the list of values typed into one row, all under the key where that row will be found once
// saved. If column 2 was typed under key 5 and the key is then typed as 9, the earlier entry moves
// to 9, and a value typed after that takes 9 from the first entry.
void Oracle::Typed(const TypedValue& value)
{
    // A cell typed again holds only what was typed last; a key typed anew is where the row's
    // other values are saved.
    typed_.removeIf([&value](const TypedValue& earlier) { return earlier.column == value.column; });
    const bool newKey = value.column == 0 && shown_ >= 0 && Shape().keyed;
    if (newKey) {
        for (TypedValue& earlier : typed_)
            earlier.key = value.key;
    }
    typed_ << value;
    // Values typed into one row before it is saved share its key, a new row's too.
    if (!newKey && typed_.size() > 1)
        typed_.last().key = typed_.first().key;
    typed_.last().table = shown_;
}

const TableShape& Oracle::Shape() const
{
    return Table(shown_);
}

// Reads the rows with the given keys, or the whole table when no list is given or the table has no
// key. A null reads as empty text.
Rows Oracle::ReadTable(int table, const std::optional<QStringList>& keys) const
{
    const TableShape& shape = Table(table);
    QString sql = "select * from " + shape.name;
    if (shape.keyed && keys) {
        // The keys are the grid's; one that is no number is in no row of the database.
        QStringList numbers;
        // The keys go into the statement unquoted, so just those that parse as integers are taken.
        for (const QString& key : *keys) {
            bool number = false;
            key.toLongLong(&number);
            if (number)
                numbers << key;
        }
        // An empty list asks for no rows, unlike an absent one, and must not reach the query as
        // "in ()".
        if (numbers.isEmpty())
            return {};
        sql += QStringLiteral(" where %1 in (%2)").arg(shape.columns.at(0), numbers.join(", "));
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // Numbers as the database writes them, never through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(sql))
        qFatal("read-back failed: %s", qPrintable(query.lastError().text()));
    const int columns = query.record().count();
    Rows rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << (query.isNull(i) ? QString() : query.value(i).toString());
        rows << row;
    }
    return rows;
}

// For a keyless table this reads everything, and rows with the same first value replace one
// another; callers look rows up in it just for keyed tables.
QHash<QString, QStringList> Oracle::ReadByKey(int table, const QStringList& keys) const
{
    QHash<QString, QStringList> rows;
    for (const QStringList& row : ReadTable(table, keys))
        rows.insert(row.at(0), row);
    return rows;
}

bool Oracle::EditOpen() const
{
    const TDataSetState state = form_.ADOQuery4->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

std::optional<Failure> Oracle::Check()
{
    // Leaving a cell matters only if something was typed. The flag is cleared again below, so one
    // departure is judged by one check.
    left_ = left_ && !typed_.isEmpty();
    refused_ = false;
    std::optional<Failure> failure = CheckErrors();
    // Without a table shown or an active query there are no rows to compare, but errors and typed
    // values are still judged.
    if (!failure && shown_ >= 0 && form_.ADOQuery4->Active())
        failure = CheckRowsInView();
    if (!failure)
        failure = CheckTyped();
    left_ = false;
    return failure;
}

std::optional<Failure> Oracle::CheckErrors()
{
    // Takes the boxes added since the last look: with 2 seen and 3 captured, just the third. The
    // count moves on at once, so a box is not reported twice.
    newErrors_ = box_.Texts().mid(errorsSeen_);
    errorsSeen_ = box_.Texts().size();
    if (newErrors_.isEmpty())
        return {};
    // The database refuses a row another client changed since it was read, and a keyless
    // row that is no longer the only one with its values; nothing else may be refused.
    const bool explained = shown_ >= 0 && !typed_.isEmpty()
        && (!Shape().keyed || std::any_of(typed_.begin(), typed_.end(), [this](const TypedValue& v) {
               // Typed may have moved key to a newly typed one while original stayed as it was, so
               // a change by the other client can be recorded under either.
               return changed_.contains(v.original) || changed_.contains(v.key);
           }));
    if (!explained)
        return Found("error box", "an error box with nothing to refuse: " + newErrors_.join(" / "));
    // Tells CheckTyped to expect the row still open with the typed text, not saved.
    refused_ = true;
    return {};
}

std::optional<Failure> Oracle::CheckRow(
    int row, const QStringList& shown, const QHash<QString, QStringList>& stored, const Rows& table) const
{
    if (Shape().keyed) {
        const QString& key = shown.at(0);
        // The grid may still show this row as it was before the other client's change, so either
        // state is accepted.
        if (changed_.contains(key))
            return {};
        if (!stored.contains(key))
            return Found("row", QStringLiteral("row %1 shows %2, a key the database does not hold").arg(row).arg(Written(shown)));
        if (stored.value(key) != shown)
            return Found("row", QStringLiteral("row %1 shows %2, the database holds %3")
                                       .arg(row).arg(Written(shown), Written(stored.value(key))));
    } else if (!table.contains(shown)) {
        return Found("row", QStringLiteral("row %1 shows %2, which the database does not hold").arg(row).arg(Written(shown)));
    }
    return {};
}

std::optional<Failure> Oracle::CheckRowsInView()
{
    TDBGrid& grid = *form_.DBGrid4;
    // One past the last row in view, held to the rows there are: from row 95 with 10 in view and
    // 100 rows in all, rows 95 to 99 are checked.
    const int last = std::min(grid.TopRow() + grid.RowsInView(), grid.DataSource()->rowCount());
    // RecNo counts from 1 and grid rows from 0, so record 3 is row 2; -1 matches no row when no
    // edit is open.
    const int editing = EditOpen() ? form_.ADOQuery4->RecNo() - 1 : -1;
    QStringList keys;
    for (int row = grid.TopRow(); row < last; ++row)
        keys << grid.DataSource()->index(row, 0).data().toString();
    // The database is read before the loop, for all the rows in view together. A keyless row can
    // be looked for only in the whole table.
    const Rows table = Shape().keyed ? Rows() : ReadTable();
    const QHash<QString, QStringList> stored = ReadByKey(shown_, keys);
    for (int row = grid.TopRow(); row < last; ++row) {
        const QStringList shown = ModelRow(grid, row);
        const QStringList heard = AccessibleRow(grid, row);
        // Comes before the edited row is skipped, because a screen reader must hear unsaved text
        // as well.
        if (heard != shown)
            return Found("accessible", QStringLiteral("row %1 shows %2, its accessible cells read %3")
                                              .arg(row).arg(Written(shown), Written(heard)));
        // An open edit holds values the database does not have yet.
        if (row == editing)
            continue;
        if (std::optional<Failure> failure = CheckRow(row, shown, stored, table))
            return failure;
    }
    return {};
}

// Settles the typed values by how the edit stands. After a refusal the row must still be open and
// show the text; once the edit is closed the values must be stored; an edit still open after its
// row was left is a failure. Otherwise the edit goes on, and the values are kept for the next
// check.
std::optional<Failure> Oracle::CheckTyped()
{
    if (typed_.isEmpty())
        return {};
    // The row typed into is in the table shown then, whatever F5 shows now.
    const int typedIn = typed_.last().table;
    QStringList keys;
    for (const TypedValue& v : typed_)
        keys << v.key;
    const QHash<QString, QStringList> stored = ReadByKey(typedIn, keys);
    const Rows table = Table(typedIn).keyed ? Rows() : ReadTable(typedIn, std::nullopt);
    // With a key, every typed value must be in the row under that key, and a missing row counts as
    // not saved. Without one the row cannot be told apart, so it is enough that some row holds the
    // text in that column.
    const bool saved = std::all_of(typed_.begin(), typed_.end(), [&](const TypedValue& v) {
        if (!Table(typedIn).keyed)
            return std::any_of(table.begin(), table.end(), [&](const QStringList& row) { return row.at(v.column) == v.text; });
        return stored.contains(v.key) && stored.value(v.key).at(v.column) == v.text;
    });
    const QString what = QStringLiteral("typed %1 into column %2 of the row keyed %3")
                             .arg(typed_.last().text).arg(typed_.last().column).arg(typed_.last().key);
    if (refused_) {
        const int row = form_.ADOQuery4->RecNo() - 1;
        if (!EditOpen() || form_.DBGrid4->DataSource()->index(row, typed_.last().column).data().toString() != typed_.last().text)
            return Found("refused edit", what + ": refused, and the row no longer shows it");
        // The refusal has been judged; keeping the values would make a later check demand that
        // they be stored.
        typed_.clear();
        return {};
    }
    if (!EditOpen()) {
        if (!saved)
            return Found("edit lost", what + ": the row was left, nothing was refused, the database does not hold it");
        typed_.clear();
        return {};
    }
    if (left_)
        return Found("left unsaved", what + ": the cell was left for another row, but the edit stays open and nothing was written");
    return {};
}

// The expected wording is built from the same translation and the query's own count, so it holds
// in whatever language is installed.
bool Oracle::StatusReadsComplete() const
{
    const QString complete = QCoreApplication::translate("Browse", "Строк: %1").arg(form_.ADOQuery4->RowsRead());
    return form_.ContentStatus->text() == complete;
}

// Once the status says that all rows are read, the grid must equal one of the readings as a whole,
// in any order. Until then nothing is compared. The list must hold at least one reading, as the
// message is built from the last.
std::optional<Failure> Oracle::CheckComplete(const QList<Rows>& readings)
{
    if (!StatusReadsComplete())
        return {};
    Rows all;
    for (int row = 0; row < form_.DBGrid4->DataSource()->rowCount(); ++row)
        all << ModelRow(*form_.DBGrid4, row);
    all = Sorted(all);
    for (const Rows& reading : readings) {
        if (Sorted(reading) == all)
            return {};
    }
    const Rows& last = readings.last();
    // The failure is already certain here; this only finds a row to name in the message.
    const auto odd = std::find_if(all.begin(), all.end(), [&last](const QStringList& row) { return !last.contains(row); });
    return Found("status", QStringLiteral("the status reads \"%1\", but the %2 rows are no reading of the table (%3 %4)")
                               .arg(form_.ContentStatus->text()).arg(all.size())
                               .arg(odd == all.end() ? QStringLiteral("rows missing, first") : QStringLiteral("the grid shows"),
                                   Written(odd == all.end() ? last.value(0) : *odd)));
}

// Checks that a yes removed the row and a no left it. A key the other client changed proves
// neither, and a keyless row cannot be looked up, so these are not judged.
std::optional<Failure> Oracle::CheckDelete(const QString& key, bool answered)
{
    const QStringList errors = box_.Texts().mid(errorsSeen_);
    // Boxes from a delete that is not judged are marked as seen. Those from a judged one stay
    // unseen, so the next Check reports on them.
    if (shown_ < 0 || !Shape().keyed || changed_.contains(key))
        errorsSeen_ = box_.Texts().size();
    if (shown_ < 0 || !Shape().keyed || changed_.contains(key) || !errors.isEmpty())
        return {};
    const bool there = ReadByKey(shown_, QStringList {key}).contains(key);
    if (answered && there)
        return Found("delete", "the row keyed " + key + " was deleted with a yes, and is still in the database");
    if (!answered && !there)
        return Found("delete", "the row keyed " + key + " was kept with a no, and is gone from the database");
    return {};
}

// Builds the text the clipboard should hold from the rows and columns given, both ends included,
// with tabs between cells and a line for each row.
std::optional<Failure> Oracle::CheckCopy(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    QStringList keys;
    for (int row = firstRow; row <= lastRow; ++row)
        keys << form_.DBGrid4->DataSource()->index(row, 0).data().toString();
    const QHash<QString, QStringList> stored = ReadByKey(shown_, keys);
    const int editing = EditOpen() ? form_.ADOQuery4->RecNo() - 1 : -1;
    QStringList lines;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QStringList shown = ModelRow(*form_.DBGrid4, row);
        // The database's row where the test knows it: rows another client changed, an open
        // edit and keyless rows are checked against the grid itself, as in sight.
        const QString key = shown.at(0);
        const QStringList values = Shape().keyed && row != editing && !changed_.contains(key) && stored.contains(key)
            ? stored.value(key) : shown;
        // The length counts both end columns: columns 1 to 3 are three cells from 1.
        lines << values.mid(firstColumn, lastColumn - firstColumn + 1).join('\t');
    }
    const QString copied = QApplication::clipboard()->text();
    // A block comes under a line of its titles; a single cell alone.
    QString body = copied;
    // Drops everything up to the first line break, which is the line of titles.
    if (firstRow != lastRow || firstColumn != lastColumn)
        body = copied.section('\n', 1);
    // Trimming both sides lets a line break at the end pass, and with it empty cells at the outer
    // ends of the block.
    if (body.trimmed() != lines.join('\n').trimmed())
        return Found("copy", QStringLiteral("Ctrl+C copied\n%1\nwhere the database holds\n%2").arg(body, lines.join('\n')));
    return {};
}

} // namespace Scenario
