#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What a statement text tells about where its rows can be written back: a single-table
// select whose items are bare column names (with or without an alias) or "*" writes to
// that table; any other item is a read-only column, and any other statement is read-only.
class UpdatableStatement {
public:
    // A name as the statement spells it: a plain one is written back unquoted, exactly as it
    // stood, because quoting it would defeat the database's case folding (Oracle's upper case).
    struct Identifier {
        QString name;        // without quotes
        bool plain = true;   // false: it was quoted, or comes from the result and is not plain
    };

    static UpdatableStatement Parse(const QString& sql);

    bool IsUpdatable() const { return updatable_; }
    // One part, or schema and table.
    const std::vector<Identifier>& Table() const { return table_; }
    // The statement's own WHERE condition, empty when it has none.
    const QString& Condition() const { return condition_; }

    // The base column of each result column, none for a computed one. When the items do not
    // account for the result's columns, every column is read-only.
    std::vector<std::optional<Identifier>> BaseColumns(const QStringList& resultNames) const;

    // Letters (any script), digits, "_", "$" and "#", starting with a letter or "_".
    static bool IsPlainIdentifier(const QString& name);

private:
    struct Item {
        enum class Kind { Star, Column, Computed } kind = Kind::Computed;
        Identifier column;
    };

    bool updatable_ = false;
    std::vector<Identifier> table_;
    QString condition_;
    std::vector<Item> items_;

    friend class StatementParser;
};
