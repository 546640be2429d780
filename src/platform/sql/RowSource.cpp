#include "platform/sql/RowSource.h"

#include <algorithm>
#include <limits>

namespace ColumnWidths {

int Clamp(int width)
{
    // A driver may declare a text's size in thousands of characters (psqlODBC declares its
    // largest for any text); a column that wide pushes its neighbours off screen. Wider
    // than this, the user drags the column's border.
    constexpr int MaxDefaultWidth = 40;
    return std::clamp(width, 1, MaxDefaultWidth);
}

} // namespace ColumnWidths

void RowSource::FetchAll(RecordBuffer& buffer)
{
    while (Fetch(buffer, std::numeric_limits<qsizetype>::max())) { }
}
