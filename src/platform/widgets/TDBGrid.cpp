#include "platform/widgets/TDBGrid.h"

#include "platform/core/Application.h"
#include "platform/core/ConfirmBox.h"
#include "platform/core/VirtualKeys.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/GridAccessible.h"
#include "platform/widgets/GridHeaders.h"
#include "platform/widgets/ResultSelection.h"
#include "platform/widgets/RowWindow.h"
#include "platform/widgets/SelectionCopy.h"
#include "platform/widgets/TDataSource.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <limits>

// The cell editor: a line of text, whose keys the grid's hook sees first.
class CellEditorDelegate : public QStyledItemDelegate {
public:
    explicit CellEditorDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A line edit cuts its text at 32767 characters by default: saving would then cut
        // the value in the database.
        editor->setMaxLength(std::numeric_limits<int>::max());
        // The first change of the text, not the opening of the editor, starts the row's edit.
        QObject::connect(editor, &QLineEdit::textEdited, grid_, [grid = grid_] { grid->beginRowEdit(); });
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        grid_->storeCellText(index, static_cast<QLineEdit*>(editor)->text());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (grid_->editorKeyPress(static_cast<QWidget*>(object), static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::MouseButtonDblClick:
            grid_->runDblClick();
            break;
        case QEvent::FocusOut: {
            // The editor keeps its text first, so a row typed into is not taken for untouched.
            const bool handled = QStyledItemDelegate::eventFilter(object, event);
            grid_->cancelOnExit();
            return handled;
        }
        default:
            break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDBGrid* grid_;
};

std::function<bool(const QString& question)> TDBGrid::ConfirmDelete = Application::Confirm;

TDBGrid::TDBGrid(const QString& name, QWidget* parent)
    : QTableView(parent), window_(new RowWindow(this)), rowBar_(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(name);
    setItemDelegate(new CellEditorDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // The view's own vertical scroll bar would scroll its window of rows: it stays hidden at
    // zero, and the grid's row bar takes its place. That bar stays shown, as data grids keep
    // it: a result of another length then never re-lays the grid out.
    setVerticalScrollMode(ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->hide();
    addScrollBarWidget(rowBar_, Qt::AlignTop);
    connect(rowBar_, &QScrollBar::valueChanged, this, &TDBGrid::showRowsFrom);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TDBGrid::takeViewScroll);
    GridAccessible::Install();
    setHorizontalHeader(new FixedSizeHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedSizeHeader(Qt::Vertical, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height());
    int markWidth = 0;
    for (const QString& mark : {TDataSource::BrowseMark, TDataSource::EditMark, TDataSource::InsertMark})
        markWidth = std::max(markWidth, fontMetrics().horizontalAdvance(mark));
    verticalHeader()->setFixedWidth(markWidth + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGrid::onSectionMoved);
    // A click on a title selects its column but keeps the current row, which the table list's
    // commands read; the view's own handler would move it to the top row in sight.
    horizontalHeader()->setSectionsClickable(true);
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &TDBGrid::selectColumns);
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    source_ = source;
    window_->SetSource(source);
    setModel(window_);
    QItemSelectionModel* viewsOwn = selectionModel();
    selection_ = new ResultSelection(window_, this);
    setSelectionModel(selection_);
    delete viewsOwn;
    // The current cell's selection is told once a key or click has made it, never before.
    connect(selection_, &ResultSelection::BlocksChanged, this, [this] {
        const QModelIndex current = CurrentCell();
        if (current.isValid())
            GridAccessible::NotifySelection(*this, current.row(), current.column());
    });
    // Rows heard of move the row bar's range only: the view's rows are the window's.
    connect(source, &QAbstractItemModel::rowsInserted, this, &TDBGrid::updateRowRange);
    // Rows going away move the view's current cell by Qt's rule; the query puts its own current
    // row in their place (a new result its first), and the view follows that, never the reverse.
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { sourceRemoving_ = true; });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        sourceRemoving_ = false;
        updateRowRange();
    });
    connect(source, &QAbstractItemModel::modelReset, this, &TDBGrid::updateRowRange);
    TADOQuery* query = source->DataSet();
    connect(query, &TADOQuery::ActiveChanged, this, &TDBGrid::startNewResult);
    connect(query, &TADOQuery::FieldsChanged, this, &TDBGrid::applyColumnWidths);
    connect(query, &TADOQuery::CurrentRowChanged, this, &TDBGrid::followCurrentRow);
    // A count beside the load comes with news of the load.
    connect(query, &TADOQuery::LoadingChanged, this, &TDBGrid::updateRowRange);
    updateRowRange();
}

TADOQuery* TDBGrid::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

void TDBGrid::SetOptions(Options options)
{
    options_ = options;
    horizontalHeader()->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    setShowGrid(options & (dgColLines | dgRowLines));
    horizontalHeader()->setSectionsMovable(options & dgColumnResize);
    horizontalHeader()->setSectionResizeMode(options & dgColumnResize ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(options & dgTabs);
    setEditTriggers(options & dgEditing ? AnyKeyPressed | SelectedClicked | EditKeyPressed : NoEditTriggers);
    setSelectionBehavior(options & dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // One row or block at a time: Shift extends from the current cell; Ctrl+click picking
    // rows one by one is dgMultiSelect's.
    setSelectionMode(
        options & dgMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::ContiguousSelection);
    applySelectionPalette();
}

void TDBGrid::applySelectionPalette()
{
    // Without "always show selection" the current cell is not marked while another window
    // (a find dialog, say) has the focus.
    QPalette p = palette();
    if (options_ & dgAlwaysShowSelection) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    }
    setPalette(p);
}

TField* TDBGrid::ColumnField(int column) const
{
    TADOQuery* query = DataSet();
    return query && query->Active() ? query->Fields(column) : nullptr;
}

TField* TDBGrid::SelectedField() const
{
    return ColumnField(selectedIndex_);
}

void TDBGrid::SetSelectedIndex(int column)
{
    selectedIndex_ = column;
    TADOQuery* query = DataSet();
    if (query && query->Active() && query->CurrentRow() >= 0)
        SetCurrentCell(query->CurrentRow(), column);
}

QModelIndex TDBGrid::CurrentCell() const
{
    if (!source_)
        return {};
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return window_->ToSource(current);
    // Scrolled out of sight, the current cell is the query's row in the last current column.
    TADOQuery* query = DataSet();
    return query && query->Active() ? source_->index(query->CurrentRow(), selectedIndex_) : QModelIndex();
}

void TDBGrid::SetCurrentCell(int row, int column)
{
    ensureRowVisible(row);
    setCurrentIndex(window_->FromSource(row, column));
}

QRect TDBGrid::CellRect(int row, int column) const
{
    const QModelIndex index = window_->FromSource(row, column);
    return index.isValid() ? visualRect(index) : QRect();
}

QModelIndex TDBGrid::CellAt(const QPoint& point) const
{
    return window_->ToSource(indexAt(point));
}

bool TDBGrid::IsCellSelected(int row, int column) const
{
    const std::vector<CellBlock> blocks = selection_ ? selection_->Blocks() : std::vector<CellBlock>();
    return std::any_of(
        blocks.cbegin(), blocks.cend(), [row, column](const CellBlock& block) { return block.Contains(row, column); });
}

int TDBGrid::TopRow() const
{
    return window_->Top();
}

void TDBGrid::SetTopRow(int row)
{
    rowBar_->setValue(row);
}

int TDBGrid::RowsInView() const
{
    return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // A screenful of rows and the one the bottom edge cuts.
    window_->SetCapacity(viewport()->height() / verticalHeader()->defaultSectionSize() + 1);
    updateRowRange();
    if (selection_) {
        selection_->Mirror();
        mirrorCurrentCell();
    }
}

int TDBGrid::lastReadTop() const
{
    return std::max(0, (source_ ? source_->rowCount() : 0) - RowsInView());
}

void TDBGrid::updateRowRange()
{
    const int inView = RowsInView();
    // While a load runs, a count beside it sizes the bar to the whole result: its thumb tells
    // how far into the table the rows read reach.
    const TADOQuery* query = DataSet();
    const std::optional<qint64> counted = query && query->Active() ? query->CountedRows() : std::nullopt;
    const int rows = int(std::min<qint64>(counted.value_or(0), std::numeric_limits<int>::max()));
    rowBar_->setPageStep(inView);
    rowBar_->setRange(0, std::max(0, std::max(rows, source_ ? source_->rowCount() : 0) - inView));
}

void TDBGrid::showRowsFrom(int top)
{
    if (!selection_)
        return;
    // Rows not yet read are not shown as anything: the bar goes back to the last rows read.
    if (top > lastReadTop()) {
        rowBar_->setValue(lastReadTop());
        return;
    }
    // An editor whose row leaves the window would go with what was typed into it: the row
    // keeps the text first. One whose row stays in sight moves along with it.
    const QModelIndex current = currentIndex();
    if (QWidget* editor = current.isValid() ? indexWidget(current) : nullptr) {
        const int row = window_->Top() + current.row();
        if (row < top || row > top + RowsInView())
            closeCellEditor(editor, EditorText::Keep);
    }
    window_->SetTop(top);
    selection_->Mirror();
    mirrorCurrentCell();
}

void TDBGrid::takeViewScroll(int rows)
{
    // The view scrolls its own bar when it brings a cell into sight by itself (a selection
    // dragged past an edge): the grid scrolls its rows as far, and the view's bar goes back.
    if (rows == 0)
        return;
    verticalScrollBar()->setValue(0);
    rowBar_->setValue(rowBar_->value() + rows);
}

void TDBGrid::ensureRowVisible(int row)
{
    const int top = rowBar_->value();
    const int inView = RowsInView();
    if (row < top)
        rowBar_->setValue(row);
    else if (row >= top + inView)
        rowBar_->setValue(row - inView + 1);
}

void TDBGrid::bringCurrentIntoView()
{
    TADOQuery* query = DataSet();
    if (query && query->Active() && query->CurrentRow() >= 0 && !currentIndex().isValid())
        ensureRowVisible(query->CurrentRow());
}

void TDBGrid::mirrorCurrentCell()
{
    // The window's current cell follows the query's row as the window moves; its own moving
    // must neither scroll the window nor move the query.
    TADOQuery* query = DataSet();
    if (!query || !query->Active() || !source_)
        return;
    const int column = std::clamp(selectedIndex_, 0, std::max(0, source_->columnCount() - 1));
    const QModelIndex wanted = window_->FromSource(query->CurrentRow(), column);
    if (!wanted.isValid() || currentIndex() == wanted)
        return;
    setCurrentInPlace(wanted);
}

void TDBGrid::setCurrentInPlace(const QModelIndex& index)
{
    QScopedValueRollback guard(syncing_, true);
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selection_->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void TDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QModelIndex cell = window_->ToSource(index);
    switch (hint) {
    case PositionAtTop: SetTopRow(cell.row()); break;
    case PositionAtBottom: SetTopRow(cell.row() - RowsInView() + 1); break;
    case PositionAtCenter: SetTopRow(cell.row() - RowsInView() / 2); break;
    default: ensureRowVisible(cell.row()); break;
    }
    // The row is wholly in sight now, so the view has only the columns to scroll. Widths
    // given to a new result's columns reach the column scroll bar's range on a timer: the
    // range is brought up to date first.
    QTableView::updateGeometries();
    QTableView::scrollTo(window_->FromSource(cell.row(), cell.column()), EnsureVisible);
}

int TDBGrid::shownColumn(int visual, int step) const
{
    const QHeaderView* header = horizontalHeader();
    for (; visual >= 0 && visual < header->count(); visual += step) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            return column;
    }
    return -1;
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !source_)
        return QTableView::moveCursor(action, modifiers);
    // A move may take the query to another row before the view closes the editor (Ctrl+End
    // goes to the last row itself): the row takes what was typed first, so leaving it saves it.
    if (QWidget* editor = indexWidget(current))
        commitData(editor);
    // The view would move within its window; the grid moves in the whole result.
    const int last = source_->rowCount() - 1;
    int row = window_->Top() + current.row();
    int column = current.column();
    const int first = shownColumn(0, 1);
    const int end = shownColumn(horizontalHeader()->count() - 1, -1);
    const auto next = [&](int step) { return shownColumn(horizontalHeader()->visualIndex(column) + step, step); };
    switch (action) {
    case MoveUp: --row; break;
    case MoveDown: ++row; break;
    case MovePageUp: row -= RowsInView(); break;
    case MovePageDown: row += RowsInView(); break;
    case MoveHome:
        column = first;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = end;
        if (modifiers & Qt::ControlModifier)
            row = lastRow(modifiers);
        break;
    case MoveLeft:
    case MoveRight: {
        const int beside = next(action == MoveRight ? 1 : -1);
        column = beside < 0 ? column : beside;
        break;
    }
    case MoveNext:
    case MovePrevious: {
        const bool forward = action == MoveNext;
        const int beside = next(forward ? 1 : -1);
        if (beside >= 0) {
            column = beside;
        } else if (forward ? row < last : row > 0) {
            // Tab goes on at the next row's first cell, Shift+Tab at the last row's last.
            row += forward ? 1 : -1;
            column = forward ? first : end;
        }
        break;
    }
    }
    row = std::clamp(row, 0, std::max(source_->rowCount() - 1, 0));
    ensureRowVisible(row);
    return window_->FromSource(row, column);
}

int TDBGrid::lastRow(Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End goes to the result's last row, which a load may show ahead of the rows it has
    // read; a block stretched to the end ends at the last row shown.
    TADOQuery* query = DataSet();
    if ((modifiers & Qt::ShiftModifier) || !query || !query->Active())
        return source_->rowCount() - 1;
    Application::Dispatch([query] { query->Last(); });
    return query->Active() ? query->CurrentRow() : 0;
}

void TDBGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // The view finds a block's corners from points on the screen, and the block's first
    // corner may have scrolled out of the window: the block runs from the selection's anchor,
    // kept in the result's rows, to the cell aimed at (the rectangle's second corner).
    const QModelIndex aimed = indexAt(rect.bottomRight());
    if (aimed.isValid())
        selection_->SelectFromAnchor(window_->Top() + aimed.row(), aimed.column(), command);
}

void TDBGrid::selectAll()
{
    if (!selection_ || !source_ || source_->rowCount() == 0 || source_->columnCount() == 0)
        return;
    selection_->SelectBlocks(
        {{0, 0, source_->rowCount() - 1, source_->columnCount() - 1}}, QItemSelectionModel::ClearAndSelect);
}

int TDBGrid::ColumnWidthFor(const TField& field) const
{
    const QFontMetrics& fm = fontMetrics();
    const int byWidth = field.DisplayWidth() * fm.horizontalAdvance(u'0') + 4;
    const int byTitle = static_cast<const FixedSizeHeader*>(horizontalHeader())->TitleWidth(field.FieldName()) + 4;
    return std::max(byWidth, byTitle);
}

void TDBGrid::applyColumnWidths()
{
    TADOQuery* query = DataSet();
    if (!query)
        return;
    for (int i = 0; i < query->FieldCount(); ++i)
        horizontalHeader()->resizeSection(i, ColumnWidthFor(*query->Fields(i)));
}

void TDBGrid::startNewResult()
{
    // A column of the last result means nothing in a new one, and keeping it current would
    // scroll the new result to where the last one was: it starts at its first column, scrolled
    // to the top left. A result of the same columns reached the view without a reset, so the
    // last result's editor and selection go here.
    selectedIndex_ = 0;
    columnAnchor_ = -1;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeCellEditor(editor, EditorText::Discard);
    rowBar_->setValue(0);
    horizontalScrollBar()->setValue(0);
    applyColumnWidths();
    selectFirstCell();
}

void TDBGrid::selectFirstCell()
{
    if (!selection_)
        return;
    TADOQuery* query = DataSet();
    const QModelIndex first = query && query->Active() ? window_->FromSource(query->CurrentRow(), 0) : QModelIndex();
    if (!first.isValid()) {
        selection_->clear();
        return;
    }
    // The grid is scrolled to the top left already: scrolling to the cell, or clearing the
    // selection before selecting it, would lay the view out at once rather than at its next
    // paint. The cell stays current when the last result left it there.
    setCurrentInPlace(first);
    selection_->select(first, QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::LayoutChanged()
{
    applyColumnWidths();
    TADOQuery* query = DataSet();
    if (query && query->Active())
        followCurrentRow(query->CurrentRow());
}

void TDBGrid::followCurrentRow(int row)
{
    if (syncing_ || !source_ || row < 0 || row >= source_->rowCount())
        return;
    QScopedValueRollback guard(syncing_, true);
    ensureRowVisible(row);
    const int column = std::clamp(selectedIndex_, 0, std::max(0, source_->columnCount() - 1));
    const QModelIndex index = window_->FromSource(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The view scrolls to the new cell first, which makes the window's current cell follow
    // the selected column: that is the new one already.
    if (current.isValid())
        selectedIndex_ = current.column();
    // Qt's table view would announce the cell by its place in the window: the grid announces
    // it by its place in the result.
    QAbstractItemView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    const int row = window_->Top() + current.row();
    GridAccessible::NotifyCurrentCell(*this, row, current.column());
    if (syncing_ || sourceRemoving_)
        return;
    TADOQuery* query = DataSet();
    if (!query || !query->Active() || row == query->CurrentRow())
        return;
    {
        QScopedValueRollback guard(syncing_, true);
        Application::Dispatch([&] { query->SetRecNo(row + 1); });
    }
    // A row that could not be saved keeps the query where it was, and the grid goes back there.
    if (query->Active() && CurrentCell().row() != query->CurrentRow())
        followCurrentRow(query->CurrentRow());
}

void TDBGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Qt's table view would announce the window's cells as the table's.
    QAbstractItemView::selectionChanged(selected, deselected);
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    const QModelIndex current = CurrentCell();
    if (current.isValid())
        GridAccessible::NotifyCurrentCell(*this, current.row(), current.column());
}

void TDBGrid::wheelEvent(QWheelEvent* event)
{
    // The view's own bar scrolls the window; the wheel scrolls the result's rows.
    if (event->angleDelta().y() != 0)
        QCoreApplication::sendEvent(rowBar_, event);
    else
        QTableView::wheelEvent(event);
}

void TDBGrid::selectColumns(int column)
{
    const QModelIndex current = CurrentCell();
    if (!current.isValid())
        return;
    // Shift+click on a title stretches the columns from the title clicked last without it.
    const bool stretch = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!stretch || columnAnchor_ < 0 || columnAnchor_ >= source_->columnCount())
        columnAnchor_ = column;
    selectedIndex_ = column;
    const QModelIndex inView = window_->FromSource(current.row(), column);
    if (inView.isValid())
        selectionModel()->setCurrentIndex(inView, QItemSelectionModel::NoUpdate);
    selection_->SelectBlocks({CellBlock::Spanning(0, columnAnchor_, source_->rowCount() - 1, column)},
        QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::onSectionMoved(int, int oldVisual, int newVisual)
{
    // The query's field list follows the user's column order, so "the field in display
    // column i" is what the user sees there; the header itself stays in model order.
    {
        const QSignalBlocker blocker(horizontalHeader());
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    if (TADOQuery* query = DataSet()) {
        query->MoveField(oldVisual, newVisual);
        SetSelectedIndex(newVisual);
    }
}

void TDBGrid::runKeyDown(QKeyEvent* event)
{
    if (!OnKeyDown)
        return;
    quint16 key = VirtualKeys::FromQtKey(event->key());
    const Qt::KeyboardModifiers shift = event->modifiers();
    Application::Dispatch([&] { OnKeyDown(key, shift); });
}

void TDBGrid::runDblClick()
{
    if (OnDblClick)
        Application::Dispatch([&] { OnDblClick(); });
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // A key that a cell editor passed up has been through the hook already.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || !isAncestorOf(focus))
        runKeyDown(event);
    const bool copy = event->matches(QKeySequence::Copy);
    // A key acts on the current cell, as in any table: one scrolled out of sight comes back.
    // Copying does not move, nor does a modifier held for a click.
    const bool modifier = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control
        || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
    if (!copy && !modifier)
        bringCurrentIntoView();
    handleEditingKey(event);
    // The view's own copy takes the current cell's shown text only, a long one cut.
    if (copy) {
        QGuiApplication::clipboard()->setText(
            SelectionCopy::Text(*source_, selection_->ResultItems(), *horizontalHeader(), CurrentCell()));
        event->accept();
    } else {
        QTableView::keyPressEvent(event);
    }
    reselectCurrentCell();
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    pressedOnCurrent_ = indexAt(event->position().toPoint()) == currentIndex();
    QTableView::mousePressEvent(event);
    reselectCurrentCell();
}

void TDBGrid::reselectCurrentCell()
{
    // A key or click toward a row that could not be reached (its save failed) selects the
    // cell aimed at after the grid went back; the highlight goes back to the current cell,
    // where the query still is.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    runDblClick();
    QTableView::mouseDoubleClickEvent(event);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only a trigger that may open an editor asks whether the column can be written back: the
    // answer parses the statement, which a grid that is only looked at never needs (moving
    // the current cell, as every reload does, is no such trigger).
    const bool opens = trigger == AllEditTriggers || (trigger != NoEditTriggers && (editTriggers() & trigger));
    // A click edits the current cell only, not any cell of a selected block.
    if (trigger == SelectedClicked && !pressedOnCurrent_)
        return false;
    TField* field = index.isValid() && opens ? ColumnField(index.column()) : nullptr;
    TADOQuery* query = DataSet();
    if (field && !query->RowEditable(window_->ToSource(index).row())) {
        // A row shown ahead of the load, or one not read yet, says why it takes no typing.
        if (trigger == AnyKeyPressed || trigger == EditKeyPressed)
            Application::Dispatch([query] { query->Edit(); });
        return false;
    }
    if (field && !field->CanModify()) {
        // Typing into a column that cannot be written back says so instead of being lost.
        if (trigger == AnyKeyPressed)
            Application::Dispatch([field] { field->CheckCanModify(); });
        return false;
    }
    QScopedValueRollback forwarding(forwardingKey_, trigger == AnyKeyPressed);
    return QTableView::edit(index, trigger, event);
}

void TDBGrid::keyboardSearch(const QString&)
{
    // Typing edits the cell; jumping to a row that starts with the letter would move the
    // current row (and save it) behind the user's back.
}

bool TDBGrid::editorKeyPress(QWidget* editor, QKeyEvent* event)
{
    if (!forwardingKey_)
        runKeyDown(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !(options_ & dgTabs) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        // Without dgTabs, Tab leaves the grid instead of opening the next cell.
        closeCellEditor(editor, EditorText::Keep);
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }
    if (event->key() == Qt::Key_Delete && (modifiers & Qt::ControlModifier)) {
        // The editor would take Ctrl+Delete for deleting a word.
        closeCellEditor(editor, EditorText::Discard);
        deleteCurrentRow();
        return true;
    }
    return false;
}

void TDBGrid::handleEditingKey(QKeyEvent* event)
{
    TADOQuery* query = DataSet();
    if (!(options_ & dgEditing) || !query || !query->Active())
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    QWidget* editor = indexWidget(currentIndex());
    switch (event->key()) {
    case Qt::Key_Escape:
        // An open editor takes the first Esc (undoing the cell); this one undoes the row, or
        // with nothing to undo stops a load, keeping the rows already in.
        if (query->State() == TDataSetState::dsBrowse)
            query->StopLoading();
        Application::Dispatch([query] { query->Cancel(); });
        break;
    case Qt::Key_Insert:
        if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
            break;
        if (editor)
            closeCellEditor(editor, EditorText::Keep);
        Application::Dispatch([query] { query->Insert(); });
        break;
    case Qt::Key_Delete:
        if (!(modifiers & Qt::ControlModifier))
            break;
        if (editor)
            closeCellEditor(editor, EditorText::Discard);
        deleteCurrentRow();
        break;
    case Qt::Key_Down:
        // There is no row below the last to move to, so Down there saves the row instead;
        // otherwise a new row in an empty table could never be saved from the keyboard.
        if (CurrentCell().row() != source_->rowCount() - 1 || query->State() == TDataSetState::dsBrowse)
            break;
        if (editor)
            closeCellEditor(editor, EditorText::Keep);
        Application::Dispatch([query] { query->CheckBrowseMode(); });
        break;
    default:
        break;
    }
}

void TDBGrid::closeCellEditor(QWidget* editor, EditorText text)
{
    const bool keep = text == EditorText::Keep;
    if (keep)
        commitData(editor);
    closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void TDBGrid::beginRowEdit()
{
    if (TADOQuery* query = DataSet())
        Application::Dispatch([query] { query->Edit(); });
}

void TDBGrid::storeCellText(const QModelIndex& index, const QString& text)
{
    TADOQuery* query = DataSet();
    TField* field = ColumnField(index.column());
    const int row = window_->ToSource(index).row();
    // Only a changed text is stored: opening a cell and leaving it does not change the row.
    if (!field || row != query->CurrentRow() || text == query->DisplayText(row, field->Column()))
        return;
    Application::Dispatch([&] { field->SetAsString(text); });
}

void TDBGrid::deleteCurrentRow()
{
    TADOQuery* query = DataSet();
    if (!(options_ & dgEditing) || !query || !query->Active() || query->IsEmpty())
        return;
    // A read-only query says so at once rather than after the question.
    if (query->CanModify() && query->RowEditable(query->CurrentRow()) && (options_ & dgConfirmDelete)
        && !ConfirmDelete(QStringLiteral("Delete record?")))
        return;
    Application::Dispatch([query] { query->Delete(); });
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    cancelOnExit();
}

void TDBGrid::cancelOnExit()
{
    // Leaving means another control of this window takes the focus; a box or a find dialog
    // coming up over it does not.
    QWidget* now = QApplication::focusWidget();
    if (!(options_ & dgCancelOnExit) || !now || now == this || isAncestorOf(now) || now->window() != window())
        return;
    TADOQuery* query = DataSet();
    if (query && query->State() == TDataSetState::dsInsert && !query->Modified())
        Application::Dispatch([query] { query->Cancel(); });
}
