#pragma once

#include "platform/core/Exceptions.h"
#include "platform/dataset/PendingChange.h"
#include "platform/dataset/WriteTarget.h"
#include "platform/sql/RecordBuffer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

// Writes one pending change to the target table, optimistically: the row is found by its key
// (or all its comparable values) and by the original values of the changed cells, in a
// transaction that is kept only when exactly one row was affected. Values are always bound,
// each in the type it was read in.
class RowWriter {
public:
    // A select of the rows that show one side of a change (as written, or as it was), and
    // how many it found inside the transaction just before the commit.
    struct Probe {
        QString sql;
        QVariantList values;
        qint64 committed = 0;
    };

    // What reading a row again after its commit went unanswered needs to tell what the
    // database holds.
    struct Recheck {
        PendingChange::Operation operation = PendingChange::Operation::Update;
        std::optional<Probe> written; // an insert's or update's row as written
        std::optional<Probe> before;  // an update's or delete's row as it was
        QString row;                  // the row's key, as the user is told it
    };

    // The connection ended after the commit was sent, so the change may or may not be in the
    // database: writing it again could store it twice.
    class CommitUnanswered : public Exception {
    public:
        CommitUnanswered(QString message, Recheck recheck) : Exception(std::move(message)), recheck_(std::move(recheck))
        { }
        const Recheck& Check() const { return recheck_; }

    private:
        Recheck recheck_;
    };

    // The result's columns name a row for the user as the grid titles it.
    RowWriter(QSqlDatabase db, const WriteTarget& target, const std::vector<ResultColumn>& columns)
        : db_(std::move(db)), target_(target), columns_(columns)
    { }

    // Throws EDatabaseError with the database's text, or when not exactly one row matched;
    // CommitUnanswered when the connection ended after the commit was sent.
    // After an insert or update, stored holds the row as the database stored it (its writable
    // columns, in order), with what the database assigned; it is empty where that cannot be told.
    void Write(const PendingChange& change, RecordBuffer& stored);

    // Reads the row again on the connection that connect opens and returns when the database
    // holds the change, as Write stored it just before the commit. Otherwise throws
    // EDatabaseError saying that the change was not saved, or that whether it was cannot be told.
    static void Confirm(const Recheck& recheck, const std::function<QSqlDatabase()>& connect);

private:
    struct Statement {
        QString sql;
        QVariantList values;
        QString Next(const QSqlDatabase& db, const QVariant& value);
    };
    // A value by loaded column; none where it cannot be known.
    using Values = std::vector<std::optional<QVariant>>;

    Statement Build(const PendingChange& change) const;
    std::vector<bool> Identifying(const PendingChange& change) const;
    QStringList Terms(const PendingChange& change, const Values& values, Statement& s) const;
    QString Where(const PendingChange& change, Statement& s) const;
    Values Originals(const PendingChange& change) const;
    Values Written(const PendingChange& change, const RecordBuffer& stored) const;
    QString Returning() const;
    void ReadBack(const PendingChange& change, RecordBuffer& stored);
    std::optional<Probe> MakeProbe(const PendingChange& change, const Values& values);
    Recheck Prepare(const PendingChange& change, const RecordBuffer& stored);
    // " with" and the row's key (or, without a key, its comparable values) as the grid titles them.
    QString RowName(const PendingChange& change, const RecordBuffer& stored) const;
    [[noreturn]] void Fail(const EDatabaseError& error);

    QSqlDatabase db_;
    const WriteTarget& target_;
    const std::vector<ResultColumn>& columns_;
};
