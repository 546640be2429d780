/*
 * Turns a pending change into one parameterised statement and runs it in its own transaction.
 * Build writes the SQL and collects the new values, Where adds the condition and the original
 * values behind them, and Write executes the result and decides by the affected row count between
 * commit and rollback. Placeholders are positional, so the order in which values are collected has
 * to follow the order of the question marks in the text.
 */
#include "platform/RowWriter.h"

#include "platform/DatabaseBackend.h"
#include "platform/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {

const QString RowNotFound = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last read.");

} // namespace

QString RowWriter::Where(const PendingChange& change, QVariantList& values) const
{
    const int count = int(target_.columns.size());
    std::vector<bool> identifying(size_t(count), false);
    // Without a key, every column that has a name in the target table helps to identify the row.
    if (target_.key.empty()) {
        for (int c = 0; c < count; ++c)
            identifying[size_t(c)] = !target_.columns[size_t(c)].isEmpty();
    } else {
        for (int c : target_.key)
            identifying[size_t(c)] = true;
    }
    // The changed cells must still hold what was read, or someone else's change would be lost.
    if (change.operation == PendingChange::Operation::Update)
        for (int c = 0; c < count; ++c)
            if (change.changed[size_t(c)])
                identifying[size_t(c)] = true;

    QStringList terms;
    if (!target_.condition.isEmpty())
        terms << u'(' + target_.condition + u')';
    for (int c = 0; c < count; ++c) {
        if (!identifying[size_t(c)])
            continue;
        const QVariant& original = change.original[size_t(c)];
        // In SQL a comparison with NULL is not true even for NULL, so a null original needs its
        // own test and binds no value.
        if (original.isNull()) {
            terms << target_.columns[size_t(c)] + QStringLiteral(" is null");
        } else {
            terms << target_.columns[size_t(c)] + QStringLiteral(" = ?");
            values << original;
        }
    }
    return terms.join(QStringLiteral(" and "));
}

RowWriter::Statement RowWriter::Build(const PendingChange& change) const
{
    Statement s;
    QStringList names;
    for (size_t c = 0; c < change.changed.size(); ++c) {
        if (change.changed[c]) {
            names << target_.columns[c];
            s.values << *change.changed[c];
        }
    }
    switch (change.operation) {
    case PendingChange::Operation::Insert:
        s.sql = QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(target_.table, names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        break;
    case PendingChange::Operation::Update:
        // Names a and b join to "a = ?, b = ?"; their new values are already in s.values, ahead of
        // those that Where appends.
        s.sql = QStringLiteral("update %1 set %2 where ")
                    .arg(target_.table, names.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"));
        s.sql += Where(change, s.values);
        break;
    case PendingChange::Operation::Delete:
        s.sql = QStringLiteral("delete from %1 where ").arg(target_.table) + Where(change, s.values);
        break;
    }
    return s;
}

void RowWriter::Fail(const QString& message)
{
    // The message was built by the caller before this rollback, so the rollback cannot replace the
    // error it reports.
    db_.rollback();
    throw EDatabaseError(message);
}

void RowWriter::Write(const PendingChange& change)
{
    const Statement statement = Build(change);
    if (!db_.transaction())
        throw EDatabaseError(DatabaseBackend::ErrorText(db_.lastError(), db_));
    std::optional<QString> error;
    int affected = 0;
    {
        // The query lives in this block so that its statement is gone before the transaction is
        // committed or rolled back.
        QSqlQuery query(db_);
        bool ok = query.prepare(statement.sql);
        for (const QVariant& value : statement.values)
            query.addBindValue(value);
        if (ok && query.exec())
            affected = query.numRowsAffected();
        else
            error = DatabaseBackend::ErrorText(query.lastError(), db_);
    }
    if (error)
        Fail(*error);
    if (affected == 0)
        Fail(RowNotFound);
    // Two or more rows, or the -1 that Qt gives for an unknown count, are rolled back too.
    if (affected != 1)
        Fail(QStringLiteral("The row cannot be identified uniquely: %1 rows matched it, so nothing was changed")
                 .arg(affected));
    if (!db_.commit())
        Fail(DatabaseBackend::ErrorText(db_.lastError(), db_));
}
