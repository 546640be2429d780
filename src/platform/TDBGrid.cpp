/*
 * Shows a query's rows in a table view and keeps the view's current cell and the query's current
 * row in step, in both directions. A move in the query arrives through followCurrentRow; a move in
 * the view arrives through currentChanged, which hands it to the query. Both hold syncing_ while
 * they work, so that neither sets the other off again. selectedIndex_ carries the column across
 * row moves. The key and double-click hooks run through Application::Dispatch, whether the event
 * reached the grid or a cell editor.
 */
#include "platform/TDBGrid.h"

#include "platform/Application.h"
#include "platform/TADOQuery.h"
#include "platform/TDataSource.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// Lets the grid see the keys and double-clicks of every cell editor it opens.
class EditorWatchingDelegate : public QStyledItemDelegate {
public:
    explicit EditorWatchingDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(grid_);
        return editor;
    }

private:
    TDBGrid* grid_;
};

} // namespace

TDBGrid::TDBGrid(const QString& name, QWidget* parent) : QTableView(parent)
{
    setObjectName(name);
    setItemDelegate(new EditorWatchingDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height());
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGrid::onSectionMoved);
}

// The source must already hold its query, the sender of these three connections. Slots run in the
// order they were connected, so the source, connected in its SetDataSet, resets the model before
// LayoutChanged sizes the new columns.
void TDBGrid::SetDataSource(TDataSource* source)
{
    source_ = source;
    setModel(source);
    TADOQuery* query = source->DataSet();
    connect(query, &TADOQuery::ActiveChanged, this, &TDBGrid::LayoutChanged);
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
    setSelectionBehavior(options & dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(options & dgMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    applySelectionPalette();
}

void TDBGrid::applySelectionPalette()
{
    // Without "always show selection" the current cell is not marked while another window
    // (a find dialog, say) has the focus.
    QPalette p = palette();
    // Both branches read only Active colours and write only Inactive ones, so the option can be
    // switched back and forth without losing a colour.
    if (options_ & dgAlwaysShowSelection) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    }
    setPalette(p);
}

// A display column serves directly as a field position because onSectionMoved keeps the header in
// model order.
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
    // Kept even when the query is closed or has no current row; followCurrentRow uses it once
    // there is one.
    selectedIndex_ = column;
    TADOQuery* query = DataSet();
    if (query && query->Active() && query->CurrentRow() >= 0)
        setCurrentIndex(model()->index(query->CurrentRow(), column));
}

// The larger of two needs, in pixels. For 10 characters, digits 7 wide, a title 80 wide and a
// header margin of 4, the values need 74 and the title 92, so the result is 92.
int TDBGrid::ColumnWidthFor(const TField& field) const
{
    const QFontMetrics& fm = fontMetrics();
    const int byWidth = field.DisplayWidth() * fm.horizontalAdvance(u'0') + 4;
    const int byTitle = horizontalHeader()->fontMetrics().horizontalAdvance(field.FieldName()) + 4 + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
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

void TDBGrid::LayoutChanged()
{
    applyColumnWidths();
    TADOQuery* query = DataSet();
    // The model reset has dropped the view's current cell, so it is set again from the query's
    // row.
    if (query && query->Active())
        followCurrentRow(query->CurrentRow());
}

void TDBGrid::followCurrentRow(int row)
{
    if (syncing_ || !model() || row < 0 || row >= model()->rowCount())
        return;
    QScopedValueRollback guard(syncing_, true);
    // A column remembered from a wider result is pulled back to the last one: 7 becomes 2 when
    // there are 3 columns. setCurrentIndex then stores it in selectedIndex_ by way of
    // currentChanged.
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
    QScopedValueRollback guard(syncing_, true);
    // Rows count from 0 in the view and from 1 in SetRecNo, so view row 4 is record 5. A move to
    // another column of the same row leaves the query alone.
    if (TADOQuery* query = DataSet(); query && query->Active() && current.row() != query->CurrentRow())
        Application::Dispatch([&] { query->SetRecNo(current.row() + 1); });
}

void TDBGrid::onSectionMoved(int, int oldVisual, int newVisual)
{
    // The query's field list follows the user's column order, so "the field in display
    // column i" is what the user sees there; the header itself stays in model order.
    {
        // moveSection emits sectionMoved itself; unblocked, putting the section back would enter
        // this slot again.
        const QSignalBlocker blocker(horizontalHeader());
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // With columns A, B, C, dragging A to the end arrives as 0 and 2: the field moves to position
    // 2 and the selection goes with it.
    if (TADOQuery* query = DataSet()) {
        query->MoveField(oldVisual, newVisual);
        SetSelectedIndex(newVisual);
    }
}

// Called before the view handles the key, so the hook still finds the cell that was current when
// it was pressed.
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
    QTableView::keyPressEvent(event);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    runDblClick();
    QTableView::mouseDoubleClickEvent(event);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        runKeyDown(static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::MouseButtonDblClick)
        runDblClick();
    // The hooks only look on; the base class decides whether the event goes on to the editor.
    return QTableView::eventFilter(watched, event);
}
