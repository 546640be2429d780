#pragma once

// The tables a scenario's dictionary lists: of different widths and types, keyed and keyless,
// with Cyrillic names, and one long enough that the grid holds only a window of its rows.

#include <QList>
#include <QString>
#include <QStringList>

namespace Scenario {

struct TableShape {
    QString name;
    QStringList columns;      // as the table was made, in its order
    QStringList types;        // one per column, valid in both dialects
    bool keyed;               // the first column is the primary key
    int rows;                 // rows made with it; ids run from 1
};

// Every table of the scenario's dictionary; the long one is last.
const QList<TableShape>& Tables();
const TableShape& Table(int index);

// Where new keys start, above every made row's key: each adds the step's place in its list,
// so no two steps ever make the same key.
constexpr int InsertedByUser = 5'000'000;
constexpr int RekeyedByUser = 6'000'000;
constexpr int InsertedByOther = 7'000'000;
constexpr int RekeyedByOther = 8'000'000;

// Whether a column takes numbers only, so typing into it types digits.
bool IsNumeric(const TableShape& table, int column);

// Drops and makes the dictionary and its tables, with their rows: statements separated by
// ";" at line ends.
QString CreationSql();

// A value of row id in a column, as the database is given it in SQL text; the scenario's
// other client writes values made the same way.
QString Literal(const TableShape& table, int column, int id, int variant = 0);

} // namespace Scenario
