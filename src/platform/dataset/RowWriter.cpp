#include "platform/dataset/RowWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/Dialect.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/dispatch/RowSources.h"

#include <QSqlError>

namespace {

const QString RowNotFound = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last read.");

} // namespace

QString RowWriter::Statement::Next(const QSqlDatabase& db, const QVariant& value)
{
    values << value;
    return Dialect::Placeholder(db, int(values.size()) - 1);
}

QString RowWriter::Where(const PendingChange& change, Statement& s) const
{
    const int count = int(target_.columns.size());
    std::vector<bool> identifying(size_t(count), false);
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
        // A value without "=" (json) cannot take part; the one-row rule still guards.
        if (!identifying[size_t(c)] || !target_.comparable[size_t(c)])
            continue;
        const QVariant& original = change.original[size_t(c)];
        const QString& name = target_.columns[size_t(c)];
        terms << (original.isNull() ? name + QStringLiteral(" is null") : name + QStringLiteral(" = ") + s.Next(db_, original));
    }
    return terms.join(QStringLiteral(" and "));
}

QString RowWriter::Returning() const
{
    QStringList names;
    for (int c : target_.Writable())
        names << target_.columns[size_t(c)];
    return target_.returning && !names.isEmpty() ? QStringLiteral(" returning ") + names.join(QStringLiteral(", "))
                                                 : QString();
}

RowWriter::Statement RowWriter::Build(const PendingChange& change) const
{
    Statement s;
    QStringList names;
    QStringList placeholders;
    for (size_t c = 0; c < change.changed.size(); ++c) {
        if (change.changed[c]) {
            names << target_.columns[c];
            placeholders << s.Next(db_, *change.changed[c]);
        }
    }
    switch (change.operation) {
    case PendingChange::Operation::Insert:
        // A new row takes what the statement's condition fixes, so the view still shows it.
        for (const WriteTarget::FixedValue& fixed : target_.fixed) {
            if (fixed.loaded >= 0 && change.changed[size_t(fixed.loaded)])
                continue;
            names << fixed.column;
            placeholders << s.Next(db_, fixed.value);
        }
        s.sql = QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(target_.table, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))
            + Returning();
        break;
    case PendingChange::Operation::Update: {
        QStringList assignments;
        for (qsizetype i = 0; i < names.size(); ++i)
            assignments << names[i] + QStringLiteral(" = ") + placeholders[i];
        s.sql = QStringLiteral("update %1 set %2 where ").arg(target_.table, assignments.join(QStringLiteral(", ")));
        s.sql += Where(change, s) + Returning();
        break;
    }
    case PendingChange::Operation::Delete:
        s.sql = QStringLiteral("delete from %1 where ").arg(target_.table) + Where(change, s);
        break;
    }
    return s;
}

void RowWriter::Fail(const EDatabaseError& error)
{
    db_.rollback();
    throw error;
}

// Without "returning", the row is read again by its key when every key value is known, or
// as the row just inserted where the database can tell it.
void RowWriter::ReadBack(const PendingChange& change, RecordBuffer& stored)
{
    Statement s;
    QStringList terms;
    for (int c : target_.key) {
        const auto& changed = change.changed[size_t(c)];
        const QVariant value = changed ? *changed : change.original[size_t(c)];
        if (value.isNull()) {
            terms.clear();
            break;
        }
        terms << target_.columns[size_t(c)] + QStringLiteral(" = ") + s.Next(db_, value);
    }
    if (terms.isEmpty() && change.operation == PendingChange::Operation::Insert && !target_.insertedRow.isEmpty()) {
        s.values.clear();
        terms << target_.insertedRow;
    }
    if (terms.isEmpty())
        return;
    QStringList names;
    for (int c : target_.Writable())
        names << target_.columns[size_t(c)];
    const QString sql = QStringLiteral("select %1 from %2 where %3")
                            .arg(names.join(QStringLiteral(", ")), target_.table, terms.join(QStringLiteral(" and ")));
    RowSources::Execute(db_, sql, s.values)->FetchAll(stored);
}

void RowWriter::Write(const PendingChange& change, RecordBuffer& stored)
{
    const Statement statement = Build(change);
    const bool returning = target_.returning && change.operation != PendingChange::Operation::Delete;
    stored.Reset(int(target_.Writable().size()));
    if (!db_.transaction())
        throw DatabaseErrors::Error(db_.lastError(), db_);
    qint64 affected = 0;
    try {
        const auto source = RowSources::Execute(db_, statement.sql, statement.values);
        source->FetchAll(stored);
        affected = returning ? stored.RowCount() : source->AffectedRows();
    } catch (const EDatabaseError& error) {
        Fail(error);
    }
    if (affected == 0)
        Fail(EDatabaseError(RowNotFound));
    if (affected != 1)
        Fail(EDatabaseError(QStringLiteral("The row cannot be identified uniquely: %1 rows matched it, so nothing was changed")
                                .arg(affected)));
    if (!returning && change.operation != PendingChange::Operation::Delete) {
        try {
            ReadBack(change, stored);
        } catch (const EDatabaseError& error) {
            Fail(error);
        }
    }
    if (!db_.commit())
        Fail(DatabaseErrors::Error(db_.lastError(), db_));
    if (stored.RowCount() != 1)
        stored.Reset(stored.ColumnCount());
}
