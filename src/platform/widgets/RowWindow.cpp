/*
 * Serves a slice of a source model as a table of its own and keeps the two in step. Reads are
 * forwarded with top_ added to the row, so no cell values are held here. Row and data signals from
 * the source are translated by top_ and clipped to the slice before views hear of them. Whatever
 * moves the slice or changes its length ends in fitRows(), or sets rows_ inside a model reset.
 */
#include "platform/widgets/RowWindow.h"

#include <QTimer>
#include <algorithm>

RowWindow::RowWindow(QObject* parent) : QAbstractTableModel(parent)
{
}

void RowWindow::SetSource(QAbstractItemModel* source)
{
    beginResetModel();
    // This drops the lambdas below too, as their context object is this; a former source would
    // otherwise go on changing rows here.
    if (source_)
        source_->disconnect(this);
    source_ = source;
    top_ = 0;
    columns_ = source->columnCount();
    titles_ = titles();
    rows_ = wantedRows();
    connect(source, &QAbstractItemModel::modelReset, this, &RowWindow::onSourceReset);
    connect(source, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
    connect(source, &QAbstractItemModel::dataChanged, this, &RowWindow::onDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this, &RowWindow::onHeaderDataChanged);
    endResetModel();
}

QStringList RowWindow::titles() const
{
    QStringList titles;
    // An empty list, which a source without columns gives as well, is what onSourceReset() takes
    // for a closed result.
    if (!source_)
        return titles;
    for (int column = 0; column < source_->columnCount(); ++column)
        titles << source_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

int RowWindow::wantedRows() const
{
    // With 105 source rows, top_ at 100 and a capacity of 20 this gives 5; a top_ past the end
    // gives 0, not a negative count.
    return source_ ? std::clamp(source_->rowCount() - top_, 0, capacity_) : 0;
}

void RowWindow::fitRows()
{
    const int wanted = wantedRows();
    if (wanted > rows_) {
        beginInsertRows({}, rows_, wanted - 1);
        rows_ = wanted;
        endInsertRows();
    } else if (wanted < rows_) {
        beginRemoveRows({}, wanted, rows_ - 1);
        rows_ = wanted;
        endRemoveRows();
    }
}

void RowWindow::repaintFrom(int windowRow)
{
    const int first = std::max(windowRow, 0);
    if (first >= rows_ || columns_ == 0)
        return;
    emit dataChanged(index(first, 0), index(rows_ - 1, columns_ - 1));
    emit headerDataChanged(Qt::Vertical, first, rows_ - 1);
}

void RowWindow::SetCapacity(int rows)
{
    capacity_ = std::max(rows, 1);
    fitRows();
}

void RowWindow::SetTop(int row)
{
    row = std::max(row, 0);
    if (row == top_)
        return;
    const int shift = row - top_;
    // A layout change that only moves rows: the views keep their columns as they are.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The list is taken after layoutAboutToBeChanged because selection models turn their ranges
    // into persistent indexes on that signal, and those must move as well.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // Going from top 10 to 15 takes window row 7 to 2, source row 17 both times, while row 3
        // would land at -2 and becomes invalid.
        const int moved = index.row() - shift;
        after.append(moved >= 0 && moved < rows_ ? createIndex(moved, index.column()) : QModelIndex());
    }
    top_ = row;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    fitRows();
}

QModelIndex RowWindow::ToSource(const QModelIndex& index) const
{
    return index.isValid() && source_ ? source_->index(top_ + index.row(), index.column()) : QModelIndex();
}

QModelIndex RowWindow::FromSource(int row, int column) const
{
    const int windowRow = row - top_;
    return windowRow >= 0 && windowRow < rows_ && column >= 0 && column < columns_ ? index(windowRow, column)
                                                                                    : QModelIndex();
}

int RowWindow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RowWindow::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant RowWindow::data(const QModelIndex& index, int role) const
{
    return source_ ? source_->data(ToSource(index), role) : QVariant();
}

QVariant RowWindow::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!source_)
        return {};
    return source_->headerData(orientation == Qt::Vertical ? top_ + section : section, orientation, role);
}

Qt::ItemFlags RowWindow::flags(const QModelIndex& index) const
{
    return source_ ? source_->flags(ToSource(index)) : Qt::NoItemFlags;
}

void RowWindow::onSourceReset()
{
    top_ = 0;
    fitRows();
    const QStringList now = titles();
    if (now == titles_) {
        // Rows of another result under the same titles: the views hear of new rows and
        // values, never of a new shape, and keep their column widths and order.
        repaintFrom(0);
    } else if (now.isEmpty()) {
        // A reload closes the last result before it opens the next: the shape changes only
        // if no result has come by the time the views next paint.
        QTimer::singleShot(0, this, &RowWindow::takeShape);
    } else {
        takeShape();
    }
}

void RowWindow::takeShape()
{
    const QStringList now = titles();
    // By the time the timer fires, a result with the old titles may have come; a reset would then
    // cost the views their columns for nothing.
    if (now == titles_)
        return;
    beginResetModel();
    columns_ = int(now.size());
    titles_ = now;
    rows_ = wantedRows();
    endResetModel();
}

// Rows inserted or removed in sight are inserted or removed in the window too, so that the
// current cell, an open editor and the selection stay with their rows, as in any view; rows
// above the window shift what it shows, rows below it only fill it up.
void RowWindow::onRowsInserted(int first, int last)
{
    const int at = first - top_;
    if (at < 0) {
        repaintFrom(0);
    } else if (at < rows_) {
        // With top_ at 100 and a full window of 20, source rows 105 to 107 go in at 5 to 7, making
        // 23 rows until the last three are removed below. The cap leaves out new rows that would
        // fall past the bottom edge.
        const int added = std::min(last - first + 1, capacity_ - at);
        beginInsertRows({}, at, at + added - 1);
        rows_ += added;
        endInsertRows();
        if (rows_ > capacity_) {
            beginRemoveRows({}, capacity_, rows_ - 1);
            rows_ = capacity_;
            endRemoveRows();
        }
    }
    fitRows();
}

void RowWindow::onRowsRemoved(int first, int last)
{
    const int at = first - top_;
    if (at < 0) {
        repaintFrom(0);
    } else if (at < rows_) {
        // Removing source rows 115 to 130 with top_ at 100 and 20 rows takes out window rows 15 to
        // 19; fitRows() then refills the bottom with the rows that moved up.
        const int gone = std::min(last - first + 1, rows_ - at);
        beginRemoveRows({}, at, at + gone - 1);
        rows_ -= gone;
        endRemoveRows();
    }
    fitRows();
}

void RowWindow::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A change of source rows 90 to 104 with top_ at 100 becomes 0 to 4; one wholly outside leaves
    // first above last and is not passed on.
    const int first = std::max(topLeft.row() - top_, 0);
    const int last = std::min(bottomRight.row() - top_, rows_ - 1);
    if (first <= last)
        emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

void RowWindow::onHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal) {
        // The next reset must compare against the titles the views show now, or an unchanged
        // result would be taken for a new shape.
        titles_ = titles();
        emit headerDataChanged(orientation, first, last);
        return;
    }
    first = std::max(first - top_, 0);
    last = std::min(last - top_, rows_ - 1);
    if (first <= last)
        emit headerDataChanged(orientation, first, last);
}
