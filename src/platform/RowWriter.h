#pragma once

#include "platform/PendingChange.h"
#include "platform/WriteTarget.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Writes one pending change to the target table, optimistically: the row is found by its key
// (or all its values) and by the original values of the changed cells, in a transaction that
// is kept only when exactly one row was affected. Values are always bound.
class RowWriter {
public:
    RowWriter(QSqlDatabase db, const WriteTarget& target) : db_(std::move(db)), target_(target) {}

    // Throws EDatabaseError with the database's text, or when not exactly one row matched.
    void Write(const PendingChange& change);

private:
    struct Statement {
        QString sql;
        QVariantList values;
    };
    Statement Build(const PendingChange& change) const;
    QString Where(const PendingChange& change, QVariantList& values) const;
    void Fail(const QString& message);

    QSqlDatabase db_;
    const WriteTarget& target_;
};
