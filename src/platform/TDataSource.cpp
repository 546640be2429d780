/*
 * Presents a query's result to Qt views as a table model: rows come from the record buffer,
 * columns from the field list. The query's signals are turned into model resets or change notices.
 * markedRow_ holds the row last known as current, so that a move can also refresh the header it
 * leaves.
 */
#include "platform/TDataSource.h"

#include "platform/TADOQuery.h"

TDataSource::TDataSource(const QString& name, QObject* parent) : QAbstractTableModel(parent)
{
    setObjectName(name);
}

void TDataSource::SetDataSet(TADOQuery* query)
{
    beginResetModel();
    // Without this, signals from the former query would go on reaching this model.
    if (query_)
        query_->disconnect(this);
    query_ = query;
    connect(query_, &TADOQuery::ActiveChanged, this, &TDataSource::onActiveChanged);
    connect(query_, &TADOQuery::FieldsChanged, this, &TDataSource::onFieldsChanged);
    connect(query_, &TADOQuery::CurrentRowChanged, this, &TDataSource::onCurrentRowChanged);
    markedRow_ = query_->CurrentRow();
    endResetModel();
}

int TDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_ || !query_->Active() ? 0 : query_->Buffer().RowCount();
}

int TDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_ ? 0 : query_->FieldCount();
}

QVariant TDataSource::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TField* field = query_->Fields(index.column());
    if (!field || index.row() >= rowCount())
        return {};
    // After a column move the display position and the loaded column differ, so the buffer is
    // asked by Column().
    return query_->Buffer().DisplayText(index.row(), field->Column());
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !query_)
        return {};
    if (orientation == Qt::Horizontal) {
        const TField* field = query_->Fields(section);
        return field ? QVariant(field->FieldName()) : QVariant();
    }
    return section == query_->CurrentRow() ? QVariant(QStringLiteral("▶")) : QVariant(QString());
}

void TDataSource::onActiveChanged()
{
    beginResetModel();
    markedRow_ = query_->CurrentRow();
    endResetModel();
}

void TDataSource::onFieldsChanged()
{
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void TDataSource::onCurrentRowChanged(int row)
{
    const int old = markedRow_;
    markedRow_ = row;
    // A move from row 4 to 5 refreshes just those two headers. Either row can be -1, for no
    // current row, and is then skipped.
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}
