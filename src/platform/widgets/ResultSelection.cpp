/*
 * Keeps a selection as blocks in rows of the whole result, while the base class holds just the
 * part inside the window of rows. The view's commands come through select, which turns window rows
 * into result rows; those and the result's own commands meet in SelectBlocks. The state has two
 * layers: done_ is settled, and current_ waits with its command, so that a drag can replace it.
 * Blocks() merges the two when asked, and Mirror copies the outcome into the base class for the
 * window's present top and size.
 */
#include "platform/widgets/ResultSelection.h"

#include "platform/widgets/RowWindow.h"

#include <algorithm>

CellBlock CellBlock::Spanning(int row1, int column1, int row2, int column2)
{
    return {std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
}

namespace {

// The parts of a block outside another: up to four blocks.
void AppendOutside(const CellBlock& block, const CellBlock& cut, std::vector<CellBlock>& parts)
{
    // Without a shared cell the block is kept whole; the cuts below count on there being an
    // overlap.
    if (cut.bottom < block.top || cut.top > block.bottom || cut.right < block.left || cut.left > block.right) {
        parts.push_back(block);
        return;
    }
    // The strips above and below keep the full width, and the side pieces only the shared rows, so
    // no two parts overlap. Rows 0-9 of columns 0-4, cut by rows 3-5 of column 2, leave rows 0-2
    // and 6-9 whole and, in rows 3-5, columns 0-1 and 3-4.
    if (block.top < cut.top)
        parts.push_back({block.top, block.left, cut.top - 1, block.right});
    if (cut.bottom < block.bottom)
        parts.push_back({cut.bottom + 1, block.left, block.bottom, block.right});
    const int top = std::max(block.top, cut.top);
    const int bottom = std::min(block.bottom, cut.bottom);
    if (block.left < cut.left)
        parts.push_back({top, block.left, bottom, cut.left - 1});
    if (cut.right < block.right)
        parts.push_back({top, cut.right + 1, bottom, block.right});
}

std::vector<CellBlock> Minus(std::vector<CellBlock> blocks, const std::vector<CellBlock>& cuts)
{
    for (const CellBlock& cut : cuts) {
        std::vector<CellBlock> parts;
        for (const CellBlock& block : blocks)
            AppendOutside(block, cut, parts);
        blocks = std::move(parts);
    }
    return blocks;
}

// What a command's blocks make of the blocks before it, as QItemSelection::merge does.
std::vector<CellBlock> Merged(
    const std::vector<CellBlock>& done, const std::vector<CellBlock>& current, QItemSelectionModel::SelectionFlags command)
{
    // What is left are the cells in just one of the two sets.
    if (command & QItemSelectionModel::Toggle) {
        std::vector<CellBlock> merged = Minus(done, current);
        const std::vector<CellBlock> added = Minus(current, done);
        merged.insert(merged.end(), added.begin(), added.end());
        return merged;
    }
    if (command & QItemSelectionModel::Deselect)
        return Minus(done, current);
    // A command with no selecting flag, as after forget(), leaves the settled blocks as they are.
    std::vector<CellBlock> merged = done;
    if (command & QItemSelectionModel::Select)
        merged.insert(merged.end(), current.begin(), current.end());
    return merged;
}

} // namespace

std::vector<CellBlock> Disjoint(const std::vector<CellBlock>& blocks)
{
    std::vector<CellBlock> disjoint;
    for (const CellBlock& block : blocks) {
        // Each block adds only what the earlier ones lack: rows 0-9 and then 5-14 of the same
        // columns become 0-9 and 10-14.
        const std::vector<CellBlock> rest = Minus({block}, disjoint);
        disjoint.insert(disjoint.end(), rest.begin(), rest.end());
    }
    return disjoint;
}

ResultSelection::ResultSelection(RowWindow* window, QObject* parent) : QItemSelectionModel(window, parent), window_(window)
{
}

CellBlock ResultSelection::expanded(CellBlock block, SelectionFlags command) const
{
    // The view widens a block to whole rows where the grid selects rows. It never asks for
    // whole columns: a title selects its column in the result's rows, through the grid itself.
    if (command & Rows) {
        block.left = 0;
        block.right = window_->columnCount() - 1;
    }
    return block;
}

void ResultSelection::SelectBlocks(const std::vector<CellBlock>& blocks, SelectionFlags command)
{
    std::vector<CellBlock> wanted;
    for (const CellBlock& block : blocks)
        wanted.push_back(expanded(block, command));
    if (command & Clear) {
        done_.clear();
        current_.clear();
    }
    // A command without Current settles the pending blocks under the command they came with, then
    // moves the anchor. One with Current skips this and replaces them, so a drag that shrinks
    // again gives cells back. The anchor is taken before widening to rows, so it keeps its column.
    if (!(command & Current)) {
        done_ = Merged(done_, current_, currentCommand_);
        current_.clear();
        if (!blocks.empty()) {
            anchorRow_ = blocks.front().top;
            anchorColumn_ = blocks.front().left;
        }
    }
    if (command & (Toggle | Select | Deselect)) {
        currentCommand_ = command;
        current_ = std::move(wanted);
    }
    Mirror();
    emit BlocksChanged();
}

void ResultSelection::SelectFromAnchor(int row, int column, SelectionFlags command)
{
    // From an anchor at row 5 and column 1, a drag to row 2 and column 3 spans rows 2-5 and
    // columns 1-3.
    const CellBlock block = command & Current ? CellBlock::Spanning(anchorRow_, anchorColumn_, row, column)
                                              : CellBlock::Spanning(row, column, row, column);
    SelectBlocks({block}, command);
}

std::vector<CellBlock> ResultSelection::Blocks() const
{
    return Merged(done_, current_, currentCommand_);
}

QItemSelection ResultSelection::ResultItems() const
{
    const QAbstractItemModel* source = window_->Source();
    QItemSelection items;
    for (const CellBlock& block : Blocks()) {
        const QModelIndex topLeft = source->index(block.top, block.left);
        const QModelIndex bottomRight = source->index(block.bottom, block.right);
        if (topLeft.isValid() && bottomRight.isValid())
            items.select(topLeft, bottomRight);
    }
    return items;
}

void ResultSelection::Mirror()
{
    const int top = window_->Top();
    const int rows = window_->rowCount();
    const int columns = window_->columnCount();
    QItemSelection visible;
    for (const CellBlock& block : Blocks()) {
        // With the window's top at 100, rows 90-120 become window rows 0-20. A block wholly above
        // or below ends with first past last and is left out.
        const int first = std::max(block.top - top, 0);
        const int last = std::min(block.bottom - top, rows - 1);
        const int left = std::max(block.left, 0);
        const int right = std::min(block.right, columns - 1);
        if (first <= last && left <= right)
            visible.select(window_->index(first, left), window_->index(last, right));
    }
    // The base class is called by name: this class's own select would come back through
    // SelectBlocks to here without end.
    QItemSelectionModel::select(visible, ClearAndSelect);
}

void ResultSelection::select(const QItemSelection& selection, SelectionFlags command)
{
    const int top = window_->Top();
    std::vector<CellBlock> blocks;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid() && range.model() == window_)
            blocks.push_back({top + range.top(), range.left(), top + range.bottom(), range.right()});
    }
    // Passed on even when no range is left, since a command may only clear.
    SelectBlocks(blocks, command);
}

void ResultSelection::forget()
{
    done_.clear();
    current_.clear();
    currentCommand_ = NoUpdate;
}

void ResultSelection::clear()
{
    // The blocks go first, so that whoever the base class notifies already finds Blocks() empty.
    forget();
    QItemSelectionModel::clear();
}

void ResultSelection::reset()
{
    forget();
    QItemSelectionModel::reset();
}
