#include "platform/sql/RowSource.h"

#include <algorithm>
#include <limits>

namespace ColumnWidths {

int Clamp(int width)
{
    constexpr int MaxDefaultWidth = 64;
    return std::clamp(width, 1, MaxDefaultWidth);
}

} // namespace ColumnWidths

void RowSource::FetchAll(RecordBuffer& buffer)
{
    while (Fetch(buffer, std::numeric_limits<qsizetype>::max())) { }
}
