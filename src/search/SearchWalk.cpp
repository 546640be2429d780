#include "search/SearchWalk.h"

#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

#include <algorithm>
#include <string_view>

namespace {

// The column read for the grid's selected column, or none: the position decides, not the
// column the user sees there.
const QString* SearchedColumn(const GridSearch& search)
{
    const int position = search.grid.SelectedField() ? search.grid.SelectedIndex() : -1;
    if (position < 0 || position >= int(search.columns.size()))
        return nullptr;
    return &search.columns[size_t(position)];
}

// Case-sensitive, any part of the value; an empty text is found nowhere. Compared as UTF-8,
// the form values are held in, where one text is part of another exactly when it is so
// character by character.
bool Contains(QByteArrayView value, std::string_view text)
{
    return !text.empty() && std::string_view(value.data(), size_t(value.size())).find(text) != std::string_view::npos;
}

// Moves the current row to the row found, or to the last; false when there is no row.
bool Walk(const GridSearch& search, const QString& text)
{
    // The grid follows the current row once, when the walk ends, not at every row passed.
    const ControlsDisabled batch(search.query);
    if (!search.query.FindFirst())
        return false;
    if (text != search.lastText)
        search.position = 0;
    const QString* column = SearchedColumn(search);
    TField* field = nullptr;
    const QByteArray utf8 = text.toUtf8();
    QByteArray scratch;
    for (int k = 1;; ++k) {
        if (k > search.position && column) {
            if (!field)
                field = search.query.FieldByName(*column);
            if (Contains(field->AsUtf8View(scratch), std::string_view(utf8.constData(), size_t(utf8.size())))) {
                search.position = k;
                break;
            }
        }
        if (!search.query.FindNext())
            break;
    }
    search.lastText = text;
    return true;
}

// Puts the current row (v - 1) / 2 rows below the top of a view of v rows, as far as the
// rows before and after it allow.
void ShowRowAmidView(TDBGrid& grid, int row)
{
    if (row < 0)
        return;
    const int visible = grid.RowsInView();
    const int count = grid.DataSource()->rowCount();
    grid.SetTopRow(std::clamp(row - (visible - 1) / 2, 0, std::max(0, count - visible)));
}

} // namespace

void SearchNext(const GridSearch& search, const QString& text)
{
    if (Walk(search, text))
        ShowRowAmidView(search.grid, search.query.CurrentRow());
}
