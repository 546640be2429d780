#pragma once

#include "platform/UpdatableStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// Where the rows of one result are written: the base table and columns as they go into SQL
// text, and the columns that identify a row there.
struct WriteTarget {
    QString table;
    std::vector<QString> columns; // by loaded column; empty for a read-only one
    std::vector<int> key;         // loaded columns of a key; empty: every writable column
    QString condition;            // the statement's own condition, which every row it read met

    // Names only from the statement or the result: a plain one as it stood, any other quoted
    // by the driver. The key is the first of the table's keys whose columns are all writable.
    static WriteTarget Resolve(QSqlDatabase& db, const UpdatableStatement& statement,
                               const std::vector<std::optional<UpdatableStatement::Identifier>>& baseColumns);
};
