#pragma once

#include "platform/dataset/PendingChange.h"
#include "platform/dataset/WriteTarget.h"
#include "platform/sql/RecordBuffer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Writes one pending change to the target table, optimistically: the row is found by its key
// (or all its comparable values) and by the original values of the changed cells, in a
// transaction that is kept only when exactly one row was affected. Values are always bound,
// each in the type it was read in.
class EDatabaseError;

class RowWriter {
public:
    RowWriter(QSqlDatabase db, const WriteTarget& target) : db_(std::move(db)), target_(target) {}

    // Throws EDatabaseError with the database's text, or when not exactly one row matched.
    // After an insert or update, stored holds the row as the database stored it (its writable
    // columns, in order), with what the database assigned; it is empty where that cannot be told.
    void Write(const PendingChange& change, RecordBuffer& stored);

private:
    struct Statement {
        QString sql;
        QVariantList values;
        QString Next(const QSqlDatabase& db, const QVariant& value);
    };
    Statement Build(const PendingChange& change) const;
    QString Where(const PendingChange& change, Statement& s) const;
    QString Returning() const;
    void ReadBack(const PendingChange& change, RecordBuffer& stored);
    [[noreturn]] void Fail(const EDatabaseError& error);

    QSqlDatabase db_;
    const WriteTarget& target_;
};
