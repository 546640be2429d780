#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// What a statement text tells about where its rows can be written back: a single-table
// select whose items are bare column names (with or without an alias) or "*" writes to
// that table; any other item is a read-only column, and any other statement is read-only.
class UpdatableStatement {
public:
    // A name as the statement spells it. An unquoted one is written back unquoted, exactly as
    // it stood, so the database folds it as it folded it in the statement (Oracle to upper
    // case, PostgreSQL to lower case); any other is the exact name and is written quoted.
    struct Identifier {
        QString name;        // without quotes
        bool plain = true;   // false: it was quoted, or is a result's own column name
    };

    // A "column = value" term of the statement's condition, which every row it shows meets.
    struct ConditionValue {
        Identifier column;
        QVariant value;      // a whole number, or the literal's exact text
    };

    static UpdatableStatement Parse(const QString& sql);

    bool IsUpdatable() const { return updatable_; }
    // One part, or schema and table.
    const std::vector<Identifier>& Table() const { return table_; }
    // The statement's own WHERE condition, empty when it has none.
    const QString& Condition() const { return condition_; }
    // The column values that the condition fixes: its "column = literal" terms when it is
    // nothing but such terms and others joined by "and".
    const std::vector<ConditionValue>& ConditionValues() const { return conditionValues_; }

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
    std::vector<ConditionValue> conditionValues_;
    std::vector<Item> items_;

    friend class StatementParser;
};
