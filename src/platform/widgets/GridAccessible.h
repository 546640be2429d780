#pragma once

class TDBGrid;

// Screen readers and AT-SPI clients read a TDBGrid as they read a Qt table view: the whole
// result's row and column counts, its titles and any cell's text, through the table interface,
// and they select any cell through the table or the cell's toggle. Qt's own table interface
// would see only the grid's window of rows.
namespace GridAccessible {

// Makes every TDBGrid answer so; calling it again does nothing.
void Install();

// A cell's child index, laid out as Qt lays out a table view's children: the corner, the
// column titles, then each row's title and its cells.
int ChildIndex(int row, int column, int columns);

// Tells assistive technology that the grid's current cell is now this one.
void NotifyCurrentCell(TDBGrid& grid, int row, int column);

// Tells assistive technology that this cell's selection may have changed. A click makes a cell
// current before it selects it: told with the focus, the cell would be heard as not selected.
void NotifySelection(TDBGrid& grid, int row, int column);

} // namespace GridAccessible
