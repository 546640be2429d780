#pragma once

#include <QItemSelectionModel>
#include <vector>

class RowWindow;

// A block of cells of the whole result, both corners included.
struct CellBlock {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    static CellBlock Spanning(int row1, int column1, int row2, int column2);
    bool Contains(int row, int column) const
    {
        return top <= row && row <= bottom && left <= column && column <= right;
    }
    bool operator==(const CellBlock&) const = default;
};

// The selection of a grid that shows a window of its result's rows. The selection is kept in
// the result's rows, so a block reaches rows scrolled out of view; the window's part of it is
// mirrored into this model, which is what the view paints. Whatever the view selects in the
// window is taken back into the result, so Qt's own handling of keys and clicks still works.
class ResultSelection : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit ResultSelection(RowWindow* window, QObject* parent = nullptr);

    // Selects as select() does, with the blocks given in the result's rows.
    void SelectBlocks(const std::vector<CellBlock>& blocks, SelectionFlags command);
    // A block from the cell where the last new block began to this one with Current in the
    // command; this cell alone, and the start of the next block, without it.
    void SelectFromAnchor(int row, int column, SelectionFlags command);

    // The selected blocks, in the result's rows.
    std::vector<CellBlock> Blocks() const;
    // The selection over the result's own model.
    QItemSelection ResultItems() const;

    // Paints the window's part again, after the window moved or changed its length.
    void Mirror();

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void reset() override;

signals:
    // A command changed the selected blocks; painting the window's part again changes none.
    void BlocksChanged();

private:
    void forget();
    CellBlock expanded(CellBlock block, SelectionFlags command) const;

    RowWindow* window_;
    std::vector<CellBlock> done_;    // blocks of earlier commands, merged
    std::vector<CellBlock> current_; // the block of the command in progress
    SelectionFlags currentCommand_ = NoUpdate;
    int anchorRow_ = 0;
    int anchorColumn_ = 0;
};

// The same cells as blocks that do not overlap.
std::vector<CellBlock> Disjoint(const std::vector<CellBlock>& blocks);
