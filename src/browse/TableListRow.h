#pragma once

#include <QString>

class TDBGrid;

// The current row of the table list, read by display position: after the user drags a
// column elsewhere, whatever column then stands there is read. Both throw when the list
// is not open and so has no column to read.
namespace TableListRow {

// The first display column, as text.
QString TableName(const TDBGrid& tableList);

// The third display column, as an integer; a text that is not a decimal integer fails.
int FormatNumber(const TDBGrid& tableList);

} // namespace TableListRow
