#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

// The rows a grid has in view, as a model of their own over the whole result: its row r is
// the result's row Top() + r, and it holds at most a screenful of them. A view over it lays
// out, selects and paints that screenful whatever the result's length, so hearing of new
// rows, scrolling and a reload cost the same at a hundred rows as at a hundred million.
class RowWindow : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowWindow(QObject* parent = nullptr);

    void SetSource(QAbstractItemModel* source);
    QAbstractItemModel* Source() const { return source_; }

    int Top() const { return top_; }
    // Shows the rows from this one on. The rows that stay in view keep their persistent
    // indexes (the current cell, an open editor, the selection), as in a view that scrolls;
    // those that leave lose them.
    void SetTop(int row);
    // The most rows the window holds: those a view shows, a partly shown last one included.
    void SetCapacity(int rows);

    // The result's index of a window index, and back (invalid outside the window).
    QModelIndex ToSource(const QModelIndex& index) const;
    QModelIndex FromSource(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void onSourceReset();
    void takeShape();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    QStringList titles() const;
    int wantedRows() const;
    void fitRows();
    void repaintFrom(int windowRow);

    QPointer<QAbstractItemModel> source_;
    int top_ = 0;
    int capacity_ = 1;
    int rows_ = 0;
    int columns_ = 0;
    QStringList titles_; // the source's column titles this model last showed
};
