/*
 * Presents a grid's whole result to assistive technology as one table with a corner, titles and
 * cells as its children. Factory makes the table; a request for a child turns an index into a
 * place, which the table finds in its cache or builds as a small object holding the grid and that
 * place. Answers are read from the grid when asked, so isValid comes first wherever the result may
 * have shrunk. Selection runs the other way, from the table or a cell's action to the grid's
 * selection, in result rows. ChildIndex and GridTable::child must stay inverses, since events name
 * cells by index.
 */
#include "platform/widgets/GridAccessible.h"

#include "platform/widgets/ResultSelection.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace {

// Qt counts children and cells in an int; a result too large for that reports as many as fit.
int Clamped(qint64 count)
{
    // The minimum is taken in 64 bits, before the cast: 3,000,000,000 gives 2,147,483,647, where
    // casting first would not keep the value.
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

// A client that walks every cell of a large result would otherwise keep an interface per cell
// it ever read: past this many the cached ones are let go, and made again when asked for.
constexpr int CachedChildLimit = 10000;

// A list of selected cells or rows stops here: a whole column of a hundred million rows
// cannot be handed over cell by cell.
constexpr int ListedLimit = 10000;

QRect GlobalRect(const QWidget* widget, const QRect& rect)
{
    // An empty rectangle stays empty instead of being moved to the screen: the children's states
    // take an empty rect() to mean invisible.
    return rect.isEmpty() ? QRect() : QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

// An event about one cell, by its place in the result.
void NotifyCell(TDBGrid& grid, QAccessible::Event type, int row, int column)
{
    // With no client listening, the event and its index are not worked out at all. Past this test
    // the grid must have a data source, as its column count is needed for the index.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(&grid, type);
    event.setChild(GridAccessible::ChildIndex(row, column, grid.DataSource()->columnCount()));
    QAccessible::updateAccessibility(&event);
}

// A child of the grid's table: it reads the grid each time, never a copy.
class GridChild : public QAccessibleInterface {
public:
    explicit GridChild(TDBGrid* grid) : grid_(grid) {}

    // The pointer clears itself when the grid is destroyed, so a child that outlives its grid
    // reports itself invalid. Most other answers use the grid without a test and count on this one
    // having been asked.
    bool isValid() const override { return grid_ && grid_->DataSource(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    // Where the table lists this child, for a result of that many columns.
    virtual int ChildIndex(int columns) const = 0;

protected:
    // Only for use while isValid() holds: both the grid and its data source are dereferenced.
    const TDataSource& source() const { return *grid_->DataSource(); }

    QPointer<TDBGrid> grid_;
};

class CornerCell : public GridChild {
public:
    using GridChild::GridChild;
    int ChildIndex(int) const override { return 0; }
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override
    {
        const QHeaderView* top = grid_->horizontalHeader();
        const QHeaderView* left = grid_->verticalHeader();
        if (top->isHidden() || left->isHidden())
            return {};
        // The corner has no widget of its own here; its place is put together from the left
        // header's x and width and the top header's y and height. With either header hidden there
        // is no corner to show.
        return GlobalRect(grid_, QRect(left->x(), top->y(), left->width(), top->height()));
    }
    QAccessible::Role role() const override { return QAccessible::Pane; }
    QAccessible::State state() const override { return {}; }
};

// A column's title or a row's title (the indicator column).
class HeaderCell : public GridChild {
public:
    HeaderCell(TDBGrid* grid, Qt::Orientation orientation, int section)
        : GridChild(grid), orientation_(orientation), section_(section)
    {
    }

    bool isValid() const override
    {
        // The section is held against the counts of this moment, so a title kept from a longer
        // result turns invalid when the result shrinks. No lower bound is needed, as the table
        // makes titles from 0 up.
        return GridChild::isValid()
            && section_ < (orientation_ == Qt::Horizontal ? source().columnCount() : source().rowCount());
    }
    int ChildIndex(int columns) const override
    {
        // Column titles follow the corner, so column 2 is child 3. A row's title stands as column
        // -1 of its row: with 3 columns, row 4 has its title at (4 + 1) * 4 - 1 + 1 = 20.
        return orientation_ == Qt::Horizontal ? section_ + 1 : GridAccessible::ChildIndex(section_, -1, columns);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? source().headerData(section_, orientation_, Qt::DisplayRole).toString()
                                      : QString();
    }
    QRect rect() const override
    {
        if (orientation_ == Qt::Horizontal) {
            const QHeaderView* header = grid_->horizontalHeader();
            // The position is relative to the header's viewport, so it already takes horizontal
            // scrolling into account; the viewport, not the header, must therefore do the mapping
            // to the screen.
            const QRect section(header->sectionViewportPosition(section_), 0, header->sectionSize(section_),
                header->height());
            return GlobalRect(header->viewport(), section);
        }
        // A row title's section is a row of the result, so the grid is asked where that row's cell
        // lies instead of the header. Only the y and the height are taken from the cell; the width
        // is the header's own.
        const QRect cell = grid_->CellRect(section_, 0);
        const QHeaderView* header = grid_->verticalHeader();
        return GlobalRect(header->viewport(), QRect(0, cell.y(), header->width(), cell.height()));
    }
    QAccessible::Role role() const override
    {
        return orientation_ == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = rect().isEmpty();
        return state;
    }

private:
    Qt::Orientation orientation_;
    int section_;
};

// One object answers as a plain interface, as a table cell and as something with an action. It
// holds a place in the result and no data, so its text and state follow the result as it changes.
class Cell : public GridChild, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    Cell(TDBGrid* grid, int row, int column) : GridChild(grid), row_(row), column_(column) {}

    bool isValid() const override
    {
        return GridChild::isValid() && row_ < source().rowCount() && column_ < source().columnCount();
    }
    int ChildIndex(int columns) const override { return GridAccessible::ChildIndex(row_, column_, columns); }
    QString text(QAccessible::Text t) const override
    {
        // The index is taken from the data source, not from the view's model, because row_ counts
        // rows of the whole result.
        const QModelIndex index = source().index(row_, column_);
        switch (t) {
        case QAccessible::Name: {
            // A text meant for speech wins over the displayed one as soon as it is valid, even if
            // it is empty; the displayed text serves only where the source gives none.
            const QVariant spoken = index.data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
        }
        case QAccessible::Description: return index.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }
    QRect rect() const override { return GlobalRect(grid_->viewport(), grid_->CellRect(row_, column_)); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.invisible = rect().isEmpty();
        state.selected = isSelected();
        const QModelIndex current = grid_->CurrentCell();
        // The grid itself holds the keyboard focus, so a cell counts as focused only while the
        // grid has it and the current cell is this place.
        state.focused = grid_->hasFocus() && current.row() == row_ && current.column() == column_;
        state.multiSelectable = grid_->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = grid_->selectionMode() == QAbstractItemView::ExtendedSelection;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller gets a void pointer and turns it back into the interface it asked for. Each
        // base lies at its own address within the object, so the cast to that very base has to
        // come before the conversion.
        switch (t) {
        case QAccessible::TableCellInterface: return static_cast<QAccessibleTableCellInterface*>(this);
        case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
        default: return nullptr;
        }
    }

    // A cell toggles its selection as a table view's cell does; the table knows how the grid selects.
    QStringList actionNames() const override { return {toggleAction()}; }
    // Defined below GridTable, whose ToggleCell it calls.
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    bool isSelected() const override { return grid_->IsCellSelected(row_, column_); }
    // The corner is child 0, so the title of column n is child n + 1.
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {headerCell(column_ + 1)}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        return {headerCell(GridAccessible::ChildIndex(row_, -1, source().columnCount()))};
    }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QAccessibleInterface* headerCell(int index) const
    {
        // Titles are fetched through the table, so that they come from its cache and are
        // registered like any other child. Without a table there is none to give.
        QAccessibleInterface* grid = parent();
        return grid ? grid->child(index) : nullptr;
    }

    int row_;
    int column_;
};

// The grid as a table over its whole result.
class GridTable : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit GridTable(TDBGrid* grid) : QAccessibleObject(grid) {}
    // The children have no QObject whose end would remove them from Qt's registry, so the table
    // that registered them has to delete them.
    ~GridTable() override { forgetChildren(); }

    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !grid()->isVisible();
        state.focusable = grid()->focusPolicy() != Qt::NoFocus;
        state.focused = grid()->hasFocus();
        state.disabled = !grid()->isEnabled();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Description ? grid()->accessibleDescription() : grid()->accessibleName();
    }
    QRect rect() const override { return grid()->isVisible() ? GlobalRect(grid(), grid()->rect()) : QRect(); }
    QAccessibleInterface* parent() const override
    {
        // A grid without a parent widget is a window of its own, and the application stands as its
        // parent.
        QObject* parent = grid()->parentWidget();
        return QAccessible::queryAccessibleInterface(parent ? parent : qApp);
    }
    int childCount() const override
    {
        // The titles add one row and one column: 100 rows of 3 columns make 101 * 4 = 404
        // children. Without a source just the corner is left, 1 * 1. The product is formed in 64
        // bits, as it can pass an int long before the row count does.
        return Clamped((qint64(rowCount()) + 1) * (qint64(columnCount()) + 1));
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Undoes ChildIndex. With 3 columns, index 9 gives row 9 / 4 - 1 = 1 and column 9 % 4 - 1
        // = 0; index 8 gives row 1 and column -1, that row's title.
        const int across = columnCount() + 1;
        const int row = index / across - 1;
        const int column = index % across - 1;
        // Kept by place, not by index: an index names another cell once the result has another
        // number of columns.
        const Place place {row, column};
        if (const auto it = children_.constFind(place); it != children_.cend())
            return QAccessible::accessibleInterface(*it);
        // The cache is emptied before the new child is made, so the one returned here is not among
        // those deleted.
        if (children_.size() >= CachedChildLimit)
            forgetChildren();
        QAccessibleInterface* made = nullptr;
        if (row < 0 && column < 0)
            made = new CornerCell(grid());
        else if (row < 0)
            made = new HeaderCell(grid(), Qt::Horizontal, column);
        else if (column < 0)
            made = new HeaderCell(grid(), Qt::Vertical, row);
        else
            made = new Cell(grid(), row, column);
        // Registering hands the interface to Qt, which gives back an id. The id is what is kept,
        // for looking the child up again and for deleting it.
        children_.insert(place, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Another kind of interface, or null, fails the cast and gives -1, and so does a child of
        // another grid. The index is worked out for the present number of columns, not the number
        // when the child was made.
        const auto* ours = dynamic_cast<const GridChild*>(child);
        return ours && child->parent() && child->parent()->object() == grid() ? ours->ChildIndex(columnCount()) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!source())
            return nullptr;
        // Clients ask in screen coordinates, while the grid looks cells up in those of its
        // viewport.
        const QModelIndex cell = grid()->CellAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return cell.isValid() ? cellAt(cell.row(), cell.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = source() ? grid()->CurrentCell() : QModelIndex();
        return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // The range has to be checked before the index is formed, since a column too far would
        // name a child of the next row: with 3 columns, row 0 and column 3 give index 8, the title
        // of row 1.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return child(GridAccessible::ChildIndex(row, column, columnCount()));
    }
    int selectedCellCount() const override
    {
        qint64 cells = 0;
        // The blocks do not overlap, so no cell is counted twice. The height is widened before the
        // multiplication: 100,000,000 rows of 30 columns are 3,000,000,000 cells, which only the
        // clamp at the end brings down to an int.
        for (const CellBlock& block : selected())
            cells += qint64(block.bottom - block.top + 1) * (block.right - block.left + 1);
        return Clamped(cells);
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const CellBlock& block : selected()) {
            // The limit is tested once a row, so a row begun is finished and the list may run a
            // little over: one block 3 columns wide ends at 10,002 cells, since 9,999 still lets
            // another row in.
            for (int row = block.top; row <= block.bottom && cells.size() < ListedLimit; ++row) {
                for (int column = block.left; column <= block.right; ++column)
                    cells.append(cellAt(row, column));
            }
        }
        return cells;
    }
    QString columnDescription(int column) const override { return title(column, Qt::Horizontal); }
    QString rowDescription(int row) const override { return title(row, Qt::Vertical); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override
    {
        qint64 rows = 0;
        // Counted from the spans, not from selectedRows(), whose list stops at ListedLimit.
        for (const auto& [first, last] : wholeRowSpans())
            rows += last - first + 1;
        return Clamped(rows);
    }
    int columnCount() const override { return source() ? source()->columnCount() : 0; }
    int rowCount() const override { return source() ? source()->rowCount() : 0; }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        for (int column = 0; column < columnCount(); ++column) {
            if (isColumnSelected(column))
                columns.append(column);
        }
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (const auto& [first, last] : wholeRowSpans()) {
            for (int row = first; row <= last && rows.size() < ListedLimit; ++row)
                rows.append(row);
        }
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        // As the blocks do not overlap, their heights in this column add up to the row count only
        // when every row is covered: rows 0-49 and 50-99 cover a result of 100. An empty result
        // would match with 0 == 0, so it is ruled out.
        qint64 covered = 0;
        for (const CellBlock& block : selected()) {
            if (block.left <= column && column <= block.right)
                covered += block.bottom - block.top + 1;
        }
        return rowCount() > 0 && covered == rowCount();
    }
    bool isRowSelected(int row) const override
    {
        // The same sum across the row: the widths of the blocks that cross it must add up to all
        // the columns.
        int covered = 0;
        for (const CellBlock& block : selected()) {
            if (block.top <= row && row <= block.bottom)
                covered += block.right - block.left + 1;
        }
        return columnCount() > 0 && covered == columnCount();
    }
    bool selectRow(int row) override { return selectBlock({row, 0, row, columnCount() - 1}, select()); }
    bool selectColumn(int column) override { return selectBlock({0, column, rowCount() - 1, column}, select()); }
    bool unselectRow(int row) override
    {
        return selectBlock({row, 0, row, columnCount() - 1}, QItemSelectionModel::Deselect);
    }
    bool unselectColumn(int column) override
    {
        return selectBlock({0, column, rowCount() - 1, column}, QItemSelectionModel::Deselect);
    }
    // A cell, or its row where the grid selects rows; the last selected cell stays, as it does
    // in a table view that selects one block at a time.
    void ToggleCell(int row, int column)
    {
        const CellBlock block = grid()->selectionBehavior() == QAbstractItemView::SelectRows
            ? CellBlock{row, 0, row, columnCount() - 1}
            : CellBlock{row, column, row, column};
        if (!grid()->IsCellSelected(row, column))
            selectBlock(block, select());
        else if (grid()->selectionMode() == QAbstractItemView::ExtendedSelection || selectedCellCount() > 1)
            selectBlock(block, QItemSelectionModel::Deselect);
        // Sent in every case, also where the cell stayed selected: the event names a cell and says
        // nothing of its new state.
        NotifyCell(*grid(), QAccessible::Selection, row, column);
    }
    // The view's own notices speak of its window of rows; this table reads the whole result
    // whenever it is asked, and its cells are places in the result, so nothing is to be undone.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // The cast holds because Factory makes this table for a TDBGrid and nothing else.
    TDBGrid* grid() const { return static_cast<TDBGrid*>(object()); }
    // A grid is given its source right after it is made; until then it is an empty table.
    const TDataSource* source() const { return grid()->DataSource(); }
    QString title(int section, Qt::Orientation orientation) const
    {
        return source() ? source()->headerData(section, orientation, Qt::DisplayRole).toString() : QString();
    }
    std::vector<CellBlock> selected() const
    {
        // The selection's own blocks may overlap, as a block added to others is not cut against
        // them. The counts and the coverage tests above add up sizes, so they need the blocks made
        // disjoint.
        return source() ? Disjoint(grid()->Selection()->Blocks()) : std::vector<CellBlock>();
    }

    QItemSelectionModel::SelectionFlags select() const
    {
        // A grid that selects one block at a time starts a new one.
        return grid()->selectionMode() == QAbstractItemView::ExtendedSelection
            ? QItemSelectionModel::SelectionFlags(QItemSelectionModel::Select)
            : QItemSelectionModel::ClearAndSelect;
    }
    bool selectBlock(const CellBlock& block, QItemSelectionModel::SelectionFlags command)
    {
        // A block outside the result is refused whole and the client is told so by false. One
        // within it is selected in result rows, whether or not the view shows them now.
        if (block.top < 0 || block.bottom >= rowCount() || block.left < 0 || block.right >= columnCount())
            return false;
        grid()->Selection()->SelectBlocks({block}, command);
        return true;
    }

    // The spans of rows whose every column is selected.
    std::vector<std::pair<int, int>> wholeRowSpans() const
    {
        // Cuts the rows at each block's top and just past its bottom. Between two cuts the same
        // blocks cover each row, so testing the first row answers for all, and the work depends on
        // the number of blocks, not of rows. With 3 columns, rows 0-9 of columns 0-1 and rows 5-14
        // of column 2 cut at 0, 5, 10 and 15; only row 5 passes, giving the span 5-9.
        const std::vector<CellBlock> blocks = selected();
        std::vector<int> edges;
        for (const CellBlock& block : blocks) {
            edges.push_back(block.top);
            edges.push_back(block.bottom + 1);
        }
        std::sort(edges.begin(), edges.end());
        // Blocks that share a top or meet end to end give the same cut twice, which would leave a
        // span without rows.
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::vector<std::pair<int, int>> spans;
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            if (isRowSelected(edges[i]))
                spans.emplace_back(edges[i], edges[i + 1] - 1);
        }
        return spans;
    }

    void forgetChildren() const
    {
        // Deleting an id also deletes its interface, so a pointer to a child must not be used
        // after this.
        for (QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
        children_.clear();
    }

    // A row and a column of the result, -1 for the titles.
    using Place = std::pair<int, int>;
    // Mutable because child(), const in Qt's interface, fills it as children are asked for.
    mutable QHash<Place, QAccessible::Id> children_;
};

void Cell::doAction(const QString& name)
{
    // Null when the grid is gone, and then nothing is done. The cell's place is checked again as
    // well, for the result may have changed since the client got the cell.
    auto* table = dynamic_cast<GridTable*>(parent());
    if (name == toggleAction() && table && isValid())
        table->ToggleCell(row_, column_);
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Qt answers for a view's viewport with the view's table too; so does the grid.
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("qt_scrollarea_viewport"))
        object = object->parent();
    // A grid is known by its type, not by the class name, so a class derived from TDBGrid gets the
    // table too. Null for anything else, such as another scroll area's viewport, leaves the object
    // to Qt's other factories.
    auto* grid = qobject_cast<TDBGrid*>(object);
    return grid ? new GridTable(grid) : nullptr;
}

} // namespace

namespace GridAccessible {

void Install()
{
    // The initialiser of a local static runs once, at the first call, so the factory is installed
    // a single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

int ChildIndex(int row, int column, int columns)
{
    // Each row takes columns + 1 places, its title first. With 3 columns, row 1 and column 0 give
    // 2 * 4 + 0 + 1 = 9; the title of column 2, at row -1, gives 3; the corner, at -1 and -1,
    // gives 0. An index past an int is clamped to the largest one, which child() refuses, because
    // childCount() is clamped to the same value.
    return Clamped((qint64(row) + 1) * (columns + 1) + column + 1);
}

void NotifyCurrentCell(TDBGrid& grid, int row, int column)
{
    // Row and column are places in the whole result, not in the grid's window of rows.
    NotifyCell(grid, QAccessible::Focus, row, column);
}

void NotifySelection(TDBGrid& grid, int row, int column)
{
    NotifyCell(grid, QAccessible::Selection, row, column);
}

} // namespace GridAccessible
