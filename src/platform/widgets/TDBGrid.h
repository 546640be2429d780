#pragma once

#include "platform/widgets/TDataSource.h"

#include <QPointer>
#include <QTableView>
#include <functional>

class QScrollBar;
class ResultSelection;
class RowWindow;
class TADOQuery;
class TField;

// A data grid over one query: one column per field, in the query's field order, sized from
// the fields' display widths. Its key-down hook runs before the grid's own handling, for
// keys in the grid and in its cell editor alike, and never consumes the key.
//
// With dgEditing, typing in a cell edits the current row (so do F2 and a click on the current
// cell); Esc undoes the cell, then the row; Insert adds a row; Ctrl+Delete deletes one. The
// query saves the row when the current row moves.
//
// A block of cells is selected with Shift and the arrows or a click, whole columns by their
// titles, everything with Ctrl+A; Ctrl+C copies it for a spreadsheet (SelectionCopy). Each
// new result starts at its first cell, scrolled to the top left.
//
// The view holds a window of the rows in sight (RowWindow), never the whole result: its own
// vertical scroll bar stays at zero and the grid's row scroll bar maps the whole result, so
// its costs do not grow with the row count. Rows, cells and the selection the grid hands out
// are the result's (TDataSource's); model(), currentIndex() and visualRect() are the window's.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    enum Option {
        dgEditing = 1 << 0,
        dgAlwaysShowEditor = 1 << 1,
        dgTitles = 1 << 2,
        dgIndicator = 1 << 3,
        dgColumnResize = 1 << 4,
        dgColLines = 1 << 5,
        dgRowLines = 1 << 6,
        dgTabs = 1 << 7,
        dgRowSelect = 1 << 8,
        dgAlwaysShowSelection = 1 << 9,
        dgConfirmDelete = 1 << 10,
        dgCancelOnExit = 1 << 11,
        dgMultiSelect = 1 << 12,
    };
    Q_DECLARE_FLAGS(Options, Option)

    TDBGrid(const QString& name, QWidget* parent = nullptr);

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return source_; }
    TADOQuery* DataSet() const;

    void SetOptions(Options options);

    // The field shown in display column i; nullptr when the query is closed or narrower.
    TField* ColumnField(int column) const;
    TField* SelectedField() const;
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int column);

    // Column width in pixels for a field: display width × the width of "0" + 4, never
    // narrower than the title + 4.
    int ColumnWidthFor(const TField& field) const;
    // Re-applies the layout of the contents: column widths and the current cell.
    void LayoutChanged();

    // The current cell in the result, and making another one current as a click would.
    QModelIndex CurrentCell() const;
    void SetCurrentCell(int row, int column);
    // The cell's place in the viewport; empty while its row is out of sight.
    QRect CellRect(int row, int column) const;
    // The result's cell at a point of the viewport; invalid where there is none.
    QModelIndex CellAt(const QPoint& point) const;
    ResultSelection* Selection() const { return selection_; }
    bool IsCellSelected(int row, int column) const;

    // Scrolling by rows of the result: the first row in sight, and the rows wholly in sight.
    QScrollBar* RowScrollBar() const { return rowBar_; }
    int TopRow() const;
    void SetTopRow(int row);
    int RowsInView() const;

    std::function<void(quint16& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void()> OnDblClick;

    // Asks before Ctrl+Delete deletes a row (dgConfirmDelete); true goes on. Shows the
    // application's confirmation box unless replaced.
    static std::function<bool(const QString& question)> ConfirmDelete;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void selectAll() override;

private:
    friend class CellEditorDelegate;
    void runKeyDown(QKeyEvent* event);
    void runDblClick();
    bool editorKeyPress(QWidget* editor, QKeyEvent* event);
    void handleEditingKey(QKeyEvent* event);
    // Whether the text typed into a cell editor that closes reaches the row.
    enum class EditorText { Keep, Discard };
    void closeCellEditor(QWidget* editor, EditorText text);
    void beginRowEdit();
    void storeCellText(const QModelIndex& index, const QString& text);
    void deleteCurrentRow();
    void cancelOnExit();
    void applyColumnWidths();
    void startNewResult();
    // Makes the new result's current row, in its first column, the current and only selected cell.
    void selectFirstCell();
    void selectColumns(int column);
    void followCurrentRow(int row);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void applySelectionPalette();
    void reselectCurrentCell();
    void showRowsFrom(int top);
    void takeViewScroll(int rows);
    void updateRowRange();
    // The row Ctrl+End (with modifiers) goes to.
    int lastRow(Qt::KeyboardModifiers modifiers);
    // The top row that shows the last rows read.
    int lastReadTop() const;
    void ensureRowVisible(int row);
    void bringCurrentIntoView();
    void mirrorCurrentCell();
    // Makes a cell of the window current where it stands: no scrolling, the query not moved.
    void setCurrentInPlace(const QModelIndex& index);
    // The first column shown from a visual position on, in steps of one either way; -1 for none.
    int shownColumn(int visual, int step) const;

    QPointer<TDataSource> source_; // a grid may outlive its source as the window closes
    RowWindow* window_;
    ResultSelection* selection_ = nullptr;
    QScrollBar* rowBar_;
    Options options_;
    int selectedIndex_ = 0;
    int columnAnchor_ = -1;         // the column title clicked without Shift, where Shift+click extends from
    bool pressedOnCurrent_ = false; // the last click in the cells was on the current cell
    bool syncing_ = false;
    bool sourceRemoving_ = false; // the result's rows are going away
    bool forwardingKey_ = false; // the key that opens an editor, already seen by the hook
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGrid::Options)
