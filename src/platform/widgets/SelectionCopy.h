#pragma once

#include <QString>

class QAbstractItemModel;
class QHeaderView;
class QItemSelection;
class QModelIndex;
class QTableView;

// What Ctrl+C puts on the clipboard from a grid: a block of cells as tab-separated text with
// a title line, as spreadsheets paste it; a single cell as its value alone.
namespace SelectionCopy {

// A value as one field of tab-separated text. A value that holds a tab, a line break or a
// double quote is put in double quotes with its own quotes doubled, the way Excel and
// LibreOffice Calc write such a field and read it back; any other value stands as it is.
QString Field(const QString& value);

// The view's selection, or its current cell when nothing else is selected. Each cell gives
// its whole value (the edit role: what the cell holds, not the part that fits on screen),
// NULL as nothing; the columns come in the order the user sees them, titled by the header.
// A selection of several ranges copies the rows and columns they reach, a cell outside
// every range as nothing.
QString Text(const QTableView& view);
// The same for a selection and current cell of a model that a view shows only in part.
QString Text(const QAbstractItemModel& model, const QItemSelection& selection, const QHeaderView& header,
    const QModelIndex& current);

} // namespace SelectionCopy
