#include "platform/widgets/TDBGrid.h"

#include "platform/core/Application.h"
#include "platform/core/ConfirmBox.h"
#include "platform/core/VirtualKeys.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/GridHeaders.h"
#include "platform/widgets/SelectionCopy.h"
#include "platform/widgets/TDataSource.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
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

TDBGrid::TDBGrid(const QString& name, QWidget* parent) : QTableView(parent)
{
    setObjectName(name);
    setItemDelegate(new CellEditorDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // The vertical scroll bar stays, as data grids keep it: a result of another length
    // then never re-lays the grid out.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    setModel(source);
    TADOQuery* query = source->DataSet();
    connect(query, &TADOQuery::ActiveChanged, this, &TDBGrid::startNewResult);
    connect(query, &TADOQuery::FieldsChanged, this, &TDBGrid::applyColumnWidths);
    connect(query, &TADOQuery::CurrentRowChanged, this, &TDBGrid::followCurrentRow);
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
        setCurrentIndex(model()->index(query->CurrentRow(), column));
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
    // scroll the new result to where the last one was: it starts at its first column. (The
    // closing of the last result has scrolled the view back to the top left already.)
    selectedIndex_ = 0;
    columnAnchor_ = -1;
    LayoutChanged();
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
    if (syncing_ || !model() || row < 0 || row >= model()->rowCount())
        return;
    QScopedValueRollback guard(syncing_, true);
    const int column = std::clamp(selectedIndex_, 0, std::max(0, model()->columnCount() - 1));
    const QModelIndex index = model()->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    selectedIndex_ = current.column();
    if (syncing_)
        return;
    TADOQuery* query = DataSet();
    if (!query || !query->Active() || current.row() == query->CurrentRow())
        return;
    {
        QScopedValueRollback guard(syncing_, true);
        Application::Dispatch([&] { query->SetRecNo(current.row() + 1); });
    }
    // A row that could not be saved keeps the query where it was, and the grid goes back there.
    if (query->Active() && currentIndex().row() != query->CurrentRow())
        followCurrentRow(query->CurrentRow());
}

void TDBGrid::selectColumns(int column)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Shift+click on a title stretches the columns from the title clicked last without it.
    const bool stretch = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!stretch || columnAnchor_ < 0 || columnAnchor_ >= model()->columnCount())
        columnAnchor_ = column;
    selectionModel()->setCurrentIndex(model()->index(current.row(), column), QItemSelectionModel::NoUpdate);
    const QItemSelection columns(model()->index(0, std::min(columnAnchor_, column)),
        model()->index(model()->rowCount() - 1, std::max(columnAnchor_, column)));
    selectionModel()->select(columns, QItemSelectionModel::ClearAndSelect);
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
    handleEditingKey(event);
    // The view's own copy takes the current cell's shown text only, a long one cut.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(SelectionCopy::Text(*this));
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
        if (currentIndex().row() != model()->rowCount() - 1 || query->State() == TDataSetState::dsBrowse)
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
    // Only a changed text is stored: opening a cell and leaving it does not change the row.
    if (!field || index.row() != query->CurrentRow() || text == query->DisplayText(index.row(), field->Column()))
        return;
    Application::Dispatch([&] { field->SetAsString(text); });
}

void TDBGrid::deleteCurrentRow()
{
    TADOQuery* query = DataSet();
    if (!(options_ & dgEditing) || !query || !query->Active() || query->IsEmpty())
        return;
    // A read-only query says so at once rather than after the question.
    if (query->CanModify() && (options_ & dgConfirmDelete) && !ConfirmDelete(QStringLiteral("Delete record?")))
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
