#include "platform/widgets/TDataSource.h"

#include "platform/dataset/TADOQuery.h"

#include <QBrush>
#include <QCoreApplication>

const QString TDataSource::Ellipsis = QStringLiteral("…");
const QString TDataSource::BrowseMark = QStringLiteral("▶");
const QString TDataSource::EditMark = QStringLiteral("✎");
const QString TDataSource::InsertMark = QStringLiteral("✱");

TDataSource::TDataSource(const QString& name, QObject* parent) : QAbstractTableModel(parent)
{
    setObjectName(name);
}

void TDataSource::SetDataSet(TADOQuery* query)
{
    beginResetModel();
    if (query_)
        query_->disconnect(this);
    query_ = query;
    connect(query_, &TADOQuery::ActiveChanged, this, &TDataSource::onActiveChanged);
    connect(query_, &TADOQuery::FieldsChanged, this, &TDataSource::onFieldsChanged);
    connect(query_, &TADOQuery::CurrentRowChanged, this, &TDataSource::onCurrentRowChanged);
    connect(query_, &TADOQuery::StateChanged, this, [this] { markRow(query_->CurrentRow()); });
    connect(query_, &TADOQuery::RowChanged, this, &TDataSource::onRowChanged);
    connect(query_, &TADOQuery::RowInserting, this, [this](int row) {
        marks_ = {};
        beginInsertRows({}, row, row);
    });
    connect(query_, &TADOQuery::RowInserted, this, [this] { ++rows_; endInsertRows(); });
    connect(query_, &TADOQuery::RowRemoving, this, [this](int row) {
        marks_ = {};
        beginRemoveRows({}, row, row);
    });
    connect(query_, &TADOQuery::RowRemoved, this, [this] { --rows_; endRemoveRows(); });
    connect(query_, &TADOQuery::RowsAppended, this, &TDataSource::onRowsAppended);
    connect(query_, &TADOQuery::RowsDropped, this, &TDataSource::onRowsDropped);
    connect(query_, &TADOQuery::RowsLoaded, this, [this](int first, int last) {
        if (inStep(0) && last < rowCount() && columnCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
    titles_ = titles();
    takeShape();
    endResetModel();
}

// The shape the views were last told of. While the query holds its views still it may be
// closed and reopened underneath; the views keep this shape until they are told the new one.
void TDataSource::takeShape()
{
    rows_ = query_->Active() ? query_->RecordCount() : 0;
    columns_ = query_->FieldCount();
    markedRow_ = query_->CurrentRow();
}

bool TDataSource::holds(const QModelIndex& index) const
{
    return query_->Active() && index.row() < query_->RecordCount() && !query_->RowUnread(index.row());
}

int TDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

namespace {

QString ShownText(QString text)
{
    if (text.size() <= TDataSource::DisplayLimit)
        return text;
    // Never split a surrogate pair.
    const qsizetype limit = TDataSource::DisplayLimit;
    text.truncate(text[limit - 1].isHighSurrogate() ? limit - 1 : limit);
    return text + TDataSource::Ellipsis;
}

} // namespace

QVariant TDataSource::data(const QModelIndex& index, int role) const
{
    const TField* field = query_->Fields(index.column());
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return holds(index) ? QVariant(ShownText(query_->DisplayText(index.row(), field->Column()))) : QVariant();
    case Qt::EditRole:
        return holds(index) ? QVariant(query_->DisplayText(index.row(), field->Column())) : QVariant();
    case Qt::TextAlignmentRole:
        // Numbers line up on their last digit, as amounts do on paper.
        return QVariant::fromValue(Qt::AlignVCenter | (field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
    case Qt::ToolTipRole:
        // A row the load has not read yet has no values: it is hatched, never shown as data.
        if (unread(index))
            return role == Qt::ToolTipRole ? QVariant(UnreadTip()) : QVariant(QBrush(Qt::lightGray, Qt::BDiagPattern));
        return holds(index) ? marks_.Data(index.row(), role) : QVariant();
    default:
        return holds(index) ? marks_.Data(index.row(), role) : QVariant();
    }
}

void TDataSource::SetRowMarks(RowMarks marks)
{
    // Most tables have no marks before or after: nothing to repaint.
    if (marks_.IsEmpty() && marks.IsEmpty())
        return;
    marks_ = std::move(marks);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ToolTipRole});
}

Qt::ItemFlags TDataSource::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Whether the column can be written back is worked out from the statement at the first
    // edit (TDBGrid::edit), not at every paint of a result that is only read.
    if (index.isValid() && query_->Fields(index.column()) && query_->Active() && query_->RowEditable(index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !query_)
        return {};
    if (orientation == Qt::Horizontal) {
        const TField* field = query_->Fields(section);
        return field ? QVariant(field->FieldName()) : QVariant();
    }
    if (section != query_->CurrentRow())
        return QString();
    switch (query_->State()) {
    case TDataSetState::dsEdit: return EditMark;
    case TDataSetState::dsInsert: return InsertMark;
    default: return BrowseMark;
    }
}

QStringList TDataSource::titles() const
{
    QStringList titles;
    if (query_->Active())
        for (int column = 0; column < query_->FieldCount(); ++column)
            titles << query_->Fields(column)->FieldName();
    return titles;
}

void TDataSource::onActiveChanged()
{
    marks_ = {};
    const QStringList now = titles();
    if (now.isEmpty() || now != titles_) {
        beginResetModel();
        titles_ = now;
        takeShape();
        endResetModel();
        return;
    }
    // Another result under the same titles: the views hear of rows gone or added at the end
    // and of new values, never of a new shape, so they keep their layout.
    const int rows = query_->RecordCount();
    if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    markedRow_ = query_->CurrentRow();
    if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

void TDataSource::onFieldsChanged()
{
    titles_ = titles();
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void TDataSource::onRowsAppended(int first, int last)
{
    // Rows loaded while the views wait for a new shape come with that shape.
    if (!inStep(last - first + 1))
        return;
    beginInsertRows({}, first, last);
    rows_ += last - first + 1;
    endInsertRows();
}

void TDataSource::onRowsDropped(int first, int last)
{
    if (!inStep(first - last - 1))
        return;
    beginRemoveRows({}, first, last);
    rows_ -= last - first + 1;
    endRemoveRows();
}

bool TDataSource::inStep(int added) const
{
    return query_->Active() && rows_ + added == query_->RecordCount();
}

bool TDataSource::unread(const QModelIndex& index) const
{
    return query_->Active() && index.row() < query_->RecordCount() && query_->RowUnread(index.row());
}

QString TDataSource::UnreadTip()
{
    return QCoreApplication::translate("Browse", "Строка ещё не прочитана");
}

void TDataSource::markRow(int row)
{
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

void TDataSource::onCurrentRowChanged(int row)
{
    const int old = markedRow_;
    markedRow_ = row;
    if (old != row)
        markRow(old);
    markRow(row);
}

void TDataSource::onRowChanged(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
