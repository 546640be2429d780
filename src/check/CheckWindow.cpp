/*
 * Shows the findings of a dictionary check as they arrive, with a status line that counts
 * progress. DictionaryCheck sends batches through its Found signal straight into the model;
 * Progressed and Finished then rewrite the status line, which takes its number of findings from
 * the model. That count is right only because a batch is delivered before the signal that follows
 * it. Keys pressed in the list and in the window itself end up in the same handler.
 */
#include "check/CheckWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStringList Titles()
{
    // The order here is the column order of data() and of the cells in Text(), and the number of
    // titles is what columnCount() returns: a new column has to be added in all four places.
    return {CheckTexts::tr("Таблица"), CheckTexts::tr("Поле"), CheckTexts::tr("Нарушение")};
}

} // namespace

void FindingsModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void FindingsModel::Append(const QList<TableFinding>& findings)
{
    // The last row is inclusive: with 10 rows held and 3 findings added, the range is 10 to 12. An
    // empty list would give a last row before the first, so callers pass at least one finding, as
    // DictionaryCheck::Report does.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + findings.size() - 1));
    rows_.append(findings);
    endInsertRows();
}

QString FindingsModel::Text() const
{
    QStringList lines {Titles().join(u'\t')};
    for (const TableFinding& row : rows_) {
        // A tab or line break inside a value would start a new cell or row where it is pasted.
        QStringList cells {row.table, row.finding.field, row.finding.text};
        for (QString& cell : cells)
            cell.replace(u'\t', u' ').replace(u'\n', u' ');
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

int FindingsModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent, which is a cell of this table, gets none.
    return parent.isValid() ? 0 : int(rows_.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    // The tooltip repeats the cell's text, so a finding cut off by its column can still be read
    // whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const TableFinding& row = rows_[index.row()];
    switch (index.column()) {
    case 0: return row.table;
    case 1: return row.finding.field;
    default: return row.finding.text;
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Titles().value(section);
}

CheckWindow::CheckWindow(QWidget* owner) : QWidget(owner, Qt::Window), view_(new QTableView), status_(new QLabel)
{
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(CheckTexts::tr("Проверка словаря"));
    view_->setObjectName(QStringLiteral("Findings"));
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // One line a finding, as in the grids; a fixed height also spares measuring each row.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(0, 160);
    view_->setColumnWidth(1, 120);
    status_->setObjectName(QStringLiteral("CheckProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(view_, 1);
    resize(720, 420);

    // The list has the focus while the user moves through it and gets the keys first; the filter
    // lets the window answer Esc and Copy before it does.
    view_->installEventFilter(this);
    connect(&check_, &DictionaryCheck::Found, &model_, &FindingsModel::Append);
    connect(&check_, &DictionaryCheck::Progressed, this, &CheckWindow::showProgress);
    connect(&check_, &DictionaryCheck::Finished, this, &CheckWindow::showEnd);
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (OnChoose && index.isValid())
            OnChoose(model_.At(index.row()).table, model_.At(index.row()).formatNumber);
    });
}

void CheckWindow::Start(const QString& connectionString)
{
    // Emptied before the check starts, not after: a connection that fails ends the run inside
    // Start, and the message that showEnd has set by then must stay.
    model_.Clear();
    status_->clear();
    check_.Start(connectionString);
}

QString CheckWindow::countLine() const
{
    // No table is counted until the names, fields and keys have all been read, so up to then the
    // rows read are the only progress to show.
    if (check_.TablesChecked() == 0)
        return CheckTexts::tr("Прочитано строк словаря: %1").arg(check_.RowsRead());
    return CheckTexts::tr("Проверено таблиц: %1 из %2, нарушений: %3")
        .arg(check_.TablesChecked())
        .arg(check_.Tables())
        .arg(model_.rowCount());
}

void CheckWindow::showProgress()
{
    status_->setText(countLine() + u' ' + CheckTexts::tr("(Esc прерывает)"));
}

void CheckWindow::showEnd(const QString& error)
{
    status_->setText(error.isEmpty() ? countLine() : countLine() + QStringLiteral(". ") + error);
}

bool CheckWindow::handleKey(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(model_.Text());
        return true;
    }
    // The first Esc during a run only stops it, and the findings so far stay listed; the next one
    // closes the window.
    if (event.key() == Qt::Key_Escape) {
        if (check_.Running())
            check_.Stop();
        else
            close();
        return true;
    }
    return false;
}

void CheckWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(*event))
        QWidget::keyPressEvent(event);
}

// The list would copy only its current cell on Ctrl+C: the whole list is what the user wants.
bool CheckWindow::eventFilter(QObject* watched, QEvent* event)
{
    // True keeps the key from the list; false lets it through, so arrows and paging work as usual.
    if (watched == view_ && event->type() == QEvent::KeyPress)
        return handleKey(*static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}
