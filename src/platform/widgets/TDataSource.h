#pragma once

#include "platform/widgets/RowMarks.h"

#include <QAbstractTableModel>
#include <QStringList>

class TADOQuery;

// Links a query to a grid: one column per field in the query's field order, one row per
// record, and the current row marked in the vertical header with its edit state.
class TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSource(const QString& name, QObject* parent = nullptr);

    void SetDataSet(TADOQuery* query);
    TADOQuery* DataSet() const { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A cell of a field offers its editor; the grid refuses one whose column cannot be written back.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows marked for the user's attention. They belong to the rows as they stand: a new
    // result, or a row inserted or removed, drops them.
    void SetRowMarks(RowMarks marks);
    const RowMarks& Marks() const { return marks_; }

    // The marks of the indicator column: current row, row being edited, new row.
    // A cell shows at most this many characters of its value, then an ellipsis: laying out
    // a text of megabytes on every repaint would freeze the window. The edit role, the
    // fields and the searches keep the whole value.
    static constexpr qsizetype DisplayLimit = 4000;
    static const QString Ellipsis;

    // What a row the load has not read yet tells instead of values.
    static QString UnreadTip();

    static const QString BrowseMark;
    static const QString EditMark;
    static const QString InsertMark;

private:
    void onActiveChanged();
    void onFieldsChanged();
    void onCurrentRowChanged(int row);
    void onRowChanged(int row);
    void onRowsAppended(int first, int last);
    void onRowsDropped(int first, int last);
    void markRow(int row);

    void takeShape();
    // The titles of the query's fields; none while it is closed.
    QStringList titles() const;
    bool holds(const QModelIndex& index) const;
    bool unread(const QModelIndex& index) const;
    // Whether the views, told of added rows more (fewer when negative), know the query's shape.
    bool inStep(int added) const;

    TADOQuery* query_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    int markedRow_ = -1;
    QStringList titles_; // the columns the views were last told of
    RowMarks marks_;
};
