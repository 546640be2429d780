#pragma once

#include <QString>
#include <span>

class TADOQuery;
class TDBGrid;

// What one find command works on: its grid and the query behind it, its resume position
// (the ordinal of the row last found, 0 for none) and last search text, and the column
// name it reads for each position of the grid's selected column.
struct GridSearch {
    TDBGrid& grid;
    TADOQuery& query;
    int& position;
    QString& lastText;
    std::span<const QString> columns;
};

// One press of Find Next: walks from the first row, passing the rows up to the resume
// position unread, and stops on the first later row whose searched column contains the
// text, or on the last row. Never starts over at the top by itself: only a new text does.
void SearchNext(const GridSearch& search, const QString& text);
