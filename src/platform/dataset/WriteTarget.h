#pragma once

#include "platform/dataset/UpdatableStatement.h"
#include "platform/sql/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// Where the rows of one result are written: the base table and columns as they go into SQL
// text, and the columns that identify a row there.
struct WriteTarget {
    // A value that the statement's condition fixes, which a new row takes so that it
    // belongs to the rows shown.
    struct FixedValue {
        QString column;  // as it goes into SQL text
        int loaded = -1; // the result column that shows it, if any
        QVariant value;
    };

    QString table;
    std::vector<QString> columns; // by loaded column; empty for a read-only one
    std::vector<bool> comparable; // by loaded column: "=" can match its values
    std::vector<int> key;         // loaded columns of a key; empty: every writable column
    QString condition;            // the statement's own condition, which every row it read met
    std::vector<FixedValue> fixed;
    bool returning = false;       // an insert or update hands back the row as stored
    QString insertedRow;          // else, what finds a row just inserted, if anything

    // Names only from the statement or the result: a plain one as it stood, any other quoted
    // by the driver. The key is the first of the table's keys whose columns are all writable.
    static WriteTarget Resolve(QSqlDatabase& db, const UpdatableStatement& statement,
                               const std::vector<std::optional<UpdatableStatement::Identifier>>& baseColumns,
                               const std::vector<ResultColumn>& resultColumns);

    // The loaded columns that can be written, in order.
    std::vector<int> Writable() const;
};
