/*
 * Turns a selection into clipboard text. The ranges are reduced to a list of rows and a list of
 * visible columns, and the text is the grid of their crossings, one line per row under a title
 * line, with each field passed through Field(). Selections that come down to one cell, or to none,
 * skip the grid and give a bare value.
 */
#include "platform/widgets/SelectionCopy.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace SelectionCopy {

namespace {

bool Covers(const QItemSelection& selection, int row, int column)
{
    return std::any_of(selection.cbegin(), selection.cend(), [row, column](const QItemSelectionRange& range) {
        return range.top() <= row && row <= range.bottom() && range.left() <= column && column <= range.right();
    });
}

// Every row some range of the selection reaches, each once, top to bottom. Worked out from
// the ranges, not from the selected indexes: a whole column of a large result is one range
// but as many indexes as rows.
std::vector<int> SelectedRows(const QItemSelection& selection)
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selection)
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<int> rows;
    int next = 0;
    for (const auto& [top, bottom] : spans) {
        // next is the first row not yet listed. Spans 2-5, 4-8 and 6-7 add 2 to 5, then 6 to 8,
        // then nothing; the max below keeps next at 9 after the shorter last span.
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows.push_back(row);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

// The logical columns some range reaches, in the header's visual order.
std::vector<int> SelectedColumns(const QItemSelection& selection, const QHeaderView& header)
{
    std::vector<int> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        const bool reached = std::any_of(selection.cbegin(), selection.cend(),
            [column](const QItemSelectionRange& range) { return range.left() <= column && column <= range.right(); });
        // A hidden column is left out even inside a range, so a selection of hidden columns alone
        // yields an empty list.
        if (reached && !header.isSectionHidden(column))
            columns.push_back(column);
    }
    return columns;
}

template <class CellText>
void AppendLine(QString& text, const std::vector<int>& columns, CellText cellText)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text += u'\t';
        text += Field(cellText(columns[i]));
    }
    text += u'\n';
}

QString Value(const QModelIndex& index)
{
    // An invalid index gives an empty string, so copying with no current cell yields empty text.
    return index.data(Qt::EditRole).toString();
}

} // namespace

QString Field(const QString& value)
{
    if (!value.contains(u'\t') && !value.contains(u'\n') && !value.contains(u'\r') && !value.contains(u'"'))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, which must stay single: a"b becomes
    // "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Text(const QTableView& view)
{
    const QItemSelection selection = view.selectionModel() ? view.selectionModel()->selection() : QItemSelection();
    return Text(*view.model(), selection, *view.horizontalHeader(), view.currentIndex());
}

QString Text(const QAbstractItemModel& model, const QItemSelection& selection, const QHeaderView& header,
    const QModelIndex& current)
{
    const std::vector<int> rows = SelectedRows(selection);
    const std::vector<int> columns = SelectedColumns(selection, header);
    if (rows.empty() || columns.empty())
        return Value(current);
    // The value goes out unquoted here, even with tabs or line breaks in it, because Field() is
    // applied only in AppendLine().
    if (rows.size() == 1 && columns.size() == 1)
        return Value(model.index(rows.front(), columns.front()));

    QString text;
    AppendLine(text, columns, [&model](int column) { return model.headerData(column, Qt::Horizontal).toString(); });
    // Selecting only cells (1, 0) and (3, 2) gives rows 1 and 3 and columns 0 and 2, so two of the
    // four crossings are unselected and must stay empty to keep the columns aligned.
    for (int row : rows)
        AppendLine(text, columns,
            [&](int column) { return Covers(selection, row, column) ? Value(model.index(row, column)) : QString(); });
    return text;
}

} // namespace SelectionCopy
