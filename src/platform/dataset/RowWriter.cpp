/*
 * Writes one row change in its own transaction and can find out later what became of a commit that
 * got no answer. Write builds and runs the statement, insists on one affected row, reads the
 * stored values back where needed, and has Prepare count the rows matching both sides of the
 * change before it commits. If the connection ends during the commit, those counts travel in
 * CommitUnanswered, and Confirm compares them with fresh counts on a new connection. Terms makes
 * the conditions of the write and of the probes alike, so both choose their columns by the same
 * rules.
 */
#include "platform/dataset/RowWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/Dialect.h"
#include "platform/sql/RowSource.h"
#include "platform/sql/dispatch/RowSources.h"

#include <QCoreApplication>
#include <QSqlError>
#include <algorithm>

namespace {

// These texts are only marked for translation here; they are translated where they are thrown, so
// they follow the language in force at that moment.
const char* const RowNotFound = QT_TRANSLATE_NOOP(
    "Dataset", "Row cannot be located for updating. Some values may have been changed since it was last read.");
const char* const NotSavedAfterLostCommit = QT_TRANSLATE_NOOP("Dataset",
    "The change was not saved: the connection to the database was lost while it was being committed, and the "
    "database does not hold it");
// No blank stands before %1 because RowName brings its own: "the row with id = 7 was saved", or
// "the row was saved" when the name is empty.
const char* const UntoldAfterLostCommit = QT_TRANSLATE_NOOP("Dataset",
    "Whether the change to the row%1 was saved cannot be told: the connection to the database was lost while "
    "it was being committed. Check the row before saving it again");

enum class Outcome { Saved, NotSaved, Untold };

// A value as the user reads it in a message: a text in quotes, so that its blanks show.
QString Described(const QVariant& value)
{
    // Tested first, since a null text would otherwise be shown as '' and look like an empty one.
    if (value.isNull())
        return QStringLiteral("null");
    if (value.typeId() != QMetaType::QString)
        return value.toString();
    QString text = value.toString();
    // Quotes inside the text are doubled, so O'Neil reads 'O''Neil' and the end of the value stays
    // clear.
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// How many rows a probe finds.
qint64 Found(QSqlDatabase& db, const RowWriter::Probe& probe)
{
    const auto source = RowSources::Execute(db, probe.sql, probe.values);
    RecordBuffer rows;
    rows.Reset(int(source->Columns().size()));
    source->FetchAll(rows);
    return rows.RowCount();
}

// The change took when both sides of it read as they did just before the commit; it did not
// when the row as written is one fewer and the row as it was one more.
Outcome Reread(QSqlDatabase& db, const RowWriter::Recheck& recheck)
{
    // An update counts as both writing and removing; an insert only writes and a delete only
    // removes.
    const bool writes = recheck.operation != PendingChange::Operation::Delete;
    const bool removes = recheck.operation != PendingChange::Operation::Insert;
    // A side without a probe had no value to search by, so counts cannot decide.
    if ((writes && !recheck.written) || (removes && !recheck.before))
        return Outcome::Untold;
    const qint64 written = writes ? Found(db, *recheck.written) : 0;
    const qint64 before = removes ? Found(db, *recheck.before) : 0;
    // The side an operation lacks is 0 in both the fresh and the expected count, so it drops out
    // of the comparisons below.
    const qint64 writtenIfCommitted = writes ? recheck.written->committed : 0;
    const qint64 beforeIfCommitted = removes ? recheck.before->committed : 0;
    if (written == writtenIfCommitted && before == beforeIfCommitted)
        return Outcome::Saved;
    // An update normally counts written 1 and before 0 inside its transaction; had it not been
    // saved, the new counts would be 0 and 1. Comparing differences also works where a table
    // without a key holds equal rows: an insert that counted 2 was not saved if 1 is found now.
    if (written == writtenIfCommitted - qint64(writes) && before == beforeIfCommitted + qint64(removes))
        return Outcome::NotSaved;
    // Other counts, such as 0 and 0 for an update, fit neither case, as when someone else has
    // changed the row since.
    return Outcome::Untold;
}

} // namespace

QString RowWriter::Statement::Next(const QSqlDatabase& db, const QVariant& value)
{
    // The value is appended first, so the index passed on is its own place in the list: 0 for the
    // first value, 1 for the second.
    values << value;
    return Dialect::Placeholder(db, int(values.size()) - 1);
}

// Marks the loaded columns whose values pick out the row: the key, or without one each column that
// has a name in the target, plus the changed cells. The change must have a cell for each of the
// target's columns, as both are indexed alike.
std::vector<bool> RowWriter::Identifying(const PendingChange& change) const
{
    const size_t count = target_.columns.size();
    std::vector<bool> identifying(count, false);
    if (target_.key.empty()) {
        for (size_t c = 0; c < count; ++c)
            identifying[c] = !target_.columns[c].isEmpty();
    } else {
        for (int c : target_.key)
            identifying[size_t(c)] = true;
    }
    // The changed cells must still hold what was read, or someone else's change would be lost;
    // a row read again after its commit shows the change by them.
    for (size_t c = 0; c < count; ++c)
        if (change.changed[c])
            identifying[c] = true;
    return identifying;
}

// Turns one side of the change into conditions and binds their values to s. Values decides the
// side: Where passes the originals, Prepare either the originals or the row as written. A value
// that is not known is left out rather than compared with null.
QStringList RowWriter::Terms(const PendingChange& change, const Values& values, Statement& s) const
{
    const std::vector<bool> identifying = Identifying(change);
    QStringList terms;
    for (size_t c = 0; c < values.size(); ++c) {
        // A value without "=" (json) cannot take part; the one-row rule still guards.
        if (!identifying[c] || !target_.comparable[c] || !values[c])
            continue;
        const QVariant& value = *values[c];
        const QString& name = target_.columns[c];
        // In SQL "= null" does not match a null, so nulls get their own test, which binds no
        // value.
        terms << (value.isNull() ? name + QStringLiteral(" is null")
                                 : name + QStringLiteral(" = ") + s.Next(db_, value));
    }
    return terms;
}

QString RowWriter::Where(const PendingChange& change, Statement& s) const
{
    QStringList terms;
    // The parentheses keep an "or" inside the condition from reaching past the terms joined to it
    // by "and".
    if (!target_.condition.isEmpty())
        terms << u'(' + target_.condition + u')';
    terms << Terms(change, Originals(change), s);
    return terms.join(QStringLiteral(" and "));
}

RowWriter::Values RowWriter::Originals(const PendingChange& change) const
{
    // Each original counts as known, a null one too, so Terms tests it with "is null" instead of
    // skipping it.
    return Values(change.original.begin(), change.original.end());
}

// The row as it should read after the change, from the database's own values where exactly one
// stored row is at hand, otherwise put together from the change.
RowWriter::Values RowWriter::Written(const PendingChange& change, const RecordBuffer& stored) const
{
    Values values(change.original.size());
    if (stored.RowCount() == 1) {
        const std::vector<int> writable = target_.Writable();
        // stored has its columns in the order of Writable(), so its column j belongs to loaded
        // column writable[j]. Columns that are not writable stay unknown here.
        for (size_t j = 0; j < writable.size(); ++j)
            values[size_t(writable[j])] = stored.ValueAt(0, int(j));
        return values;
    }
    for (size_t c = 0; c < values.size(); ++c) {
        if (change.changed[c])
            values[c] = *change.changed[c];
        // A new row's other cells hold whatever the database put there.
        else if (change.operation != PendingChange::Operation::Insert)
            values[c] = change.original[c];
    }
    return values;
}

// Lists the columns in the order of Writable(), which Written relies on when it reads the stored
// row. The result is empty where the target does not support the clause.
QString RowWriter::Returning() const
{
    QStringList names;
    for (int c : target_.Writable())
        names << target_.columns[size_t(c)];
    return target_.returning && !names.isEmpty() ? QStringLiteral(" returning ") + names.join(QStringLiteral(", "))
                                                 : QString();
}

// Binds values in the order in which their placeholders appear in the text: new values first, then
// those of the where clause. Changing a from 1 to 2 in the row with key id 7, id being loaded
// first, binds 2, 7, 1.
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
            // A value entered for the column wins over the fixed one, and naming the column twice
            // would make the insert fail. A negative loaded index means that the column is not in
            // the result.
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
        // Where runs only now because it adds its values to s behind those of the assignments.
        s.sql += Where(change, s) + Returning();
        break;
    }
    case PendingChange::Operation::Delete:
        // A delete asks for no rows back, so Write takes its count from AffectedRows.
        s.sql = QStringLiteral("delete from %1 where ").arg(target_.table) + Where(change, s);
        break;
    }
    return s;
}

// Ends the transaction before throwing, so that a failed write leaves nothing half done on the
// connection.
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
        // A changed key is searched for by its new value, which the row already has inside the
        // transaction.
        const auto& changed = change.changed[size_t(c)];
        const QVariant value = changed ? *changed : change.original[size_t(c)];
        // One unknown part makes the whole key useless, for instance an id that the database
        // assigned during the insert.
        if (value.isNull()) {
            terms.clear();
            break;
        }
        terms << target_.columns[size_t(c)] + QStringLiteral(" = ") + s.Next(db_, value);
    }
    if (terms.isEmpty() && change.operation == PendingChange::Operation::Insert && !target_.insertedRow.isEmpty()) {
        // Values bound for key parts before the null one must go, since their terms were dropped
        // and insertedRow has no placeholder for them.
        s.values.clear();
        terms << target_.insertedRow;
    }
    // stored stays empty, and Written then falls back on the change itself.
    if (terms.isEmpty())
        return;
    QStringList names;
    for (int c : target_.Writable())
        names << target_.columns[size_t(c)];
    const QString sql = QStringLiteral("select %1 from %2 where %3")
                            .arg(names.join(QStringLiteral(", ")), target_.table, terms.join(QStringLiteral(" and ")));
    RowSources::Execute(db_, sql, s.values)->FetchAll(stored);
}

// Counts inside the open transaction, so the uncommitted change is already visible: the written
// side normally finds 1 row and the old side 0. Without a usable term there is no probe, which
// Reread takes as untold.
std::optional<RowWriter::Probe> RowWriter::MakeProbe(const PendingChange& change, const Values& values)
{
    Statement s;
    const QStringList terms = Terms(change, values, s);
    if (terms.isEmpty())
        return std::nullopt;
    Probe probe {
        QStringLiteral("select 1 from %1 where %2").arg(target_.table, terms.join(QStringLiteral(" and "))), s.values};
    probe.committed = Found(db_, probe);
    return probe;
}

QString RowWriter::RowName(const PendingChange& change, const RecordBuffer& stored) const
{
    // A new row has only nulls as originals, so it is named by what was written; other rows go by
    // the values the user last saw.
    const Values values =
        change.operation == PendingChange::Operation::Insert ? Written(change, stored) : Originals(change);
    QStringList parts;
    for (size_t c = 0; c < values.size(); ++c) {
        const bool naming = target_.key.empty()
            ? !target_.columns[c].isEmpty() && target_.comparable[c]
            : std::find(target_.key.begin(), target_.key.end(), int(c)) != target_.key.end();
        if (naming && values[c])
            parts << columns_[c].name + QStringLiteral(" = ") + Described(*values[c]);
    }
    // A row of values that cannot be compared has nothing to be named by.
    return parts.isEmpty() ? QString()
                           : QCoreApplication::translate("Dataset", " with %1")
                                 .arg(parts.join(QCoreApplication::translate("Dataset", " and ")));
}

// Has to run after the statement and before the commit, while the counts still describe the change
// as this transaction sees it.
RowWriter::Recheck RowWriter::Prepare(const PendingChange& change, const RecordBuffer& stored)
{
    Recheck recheck;
    recheck.operation = change.operation;
    recheck.row = RowName(change, stored);
    if (change.operation != PendingChange::Operation::Delete)
        recheck.written = MakeProbe(change, Written(change, stored));
    if (change.operation != PendingChange::Operation::Insert)
        recheck.before = MakeProbe(change, Originals(change));
    return recheck;
}

void RowWriter::Write(const PendingChange& change, RecordBuffer& stored)
{
    const Statement statement = Build(change);
    const bool returning = target_.returning && change.operation != PendingChange::Operation::Delete;
    // Sets the width that both the returning clause and ReadBack fill, as each delivers exactly
    // the writable columns.
    stored.Reset(int(target_.Writable().size()));
    if (!db_.transaction())
        throw DatabaseErrors::Error(db_.lastError(), db_);
    qint64 affected = 0;
    try {
        const auto source = RowSources::Execute(db_, statement.sql, statement.values);
        source->FetchAll(stored);
        // With a returning clause, one row comes back for each row affected, so the fetched rows
        // are the count.
        affected = returning ? stored.RowCount() : source->AffectedRows();
    } catch (const EDatabaseError& error) {
        Fail(error);
    }
    // No match gets its own message, since for an update or delete it usually means that a value
    // was changed by someone else.
    if (affected == 0)
        Fail(EDatabaseError(QCoreApplication::translate("Dataset", RowNotFound)));
    if (affected != 1)
        Fail(EDatabaseError(QCoreApplication::translate(
            "Dataset", "The row cannot be identified uniquely: %1 rows matched it, so nothing was changed")
                                .arg(affected)));
    Recheck recheck;
    try {
        if (!returning && change.operation != PendingChange::Operation::Delete)
            ReadBack(change, stored);
        recheck = Prepare(change, stored);
    } catch (const EDatabaseError& error) {
        Fail(error);
    }
    // Several rows or none do not show what was stored for this one, so the caller gets an empty
    // buffer of the same width.
    if (stored.RowCount() != 1)
        stored.Reset(stored.ColumnCount());
    if (!db_.commit()) {
        // Taken before Fail rolls back, because a rollback may replace the connection's last
        // error.
        const EDatabaseError error = DatabaseErrors::Error(db_.lastError(), db_);
        // The commit may have taken before the connection ended: only the row, read again,
        // tells; writing it again could store it twice.
        if (Connections::Ended(db_, error.Code()))
            throw CommitUnanswered(error.Message(), std::move(recheck));
        Fail(error);
    }
}

// Needs nothing but the recheck, so it works when the writer and its connection are gone. A
// connection that cannot be opened ends as Untold too, because connect is called inside the try.
void RowWriter::Confirm(const Recheck& recheck, const std::function<QSqlDatabase()>& connect)
{
    Outcome outcome = Outcome::Untold;
    try {
        QSqlDatabase db = connect();
        outcome = Reread(db, recheck);
    } catch (const EDatabaseError&) {
        // A row that cannot be read leaves the outcome untold.
    }
    switch (outcome) {
    case Outcome::Saved: return;
    case Outcome::NotSaved: throw EDatabaseError(QCoreApplication::translate("Dataset", NotSavedAfterLostCommit));
    case Outcome::Untold:
        throw EDatabaseError(QCoreApplication::translate("Dataset", UntoldAfterLostCommit).arg(recheck.row));
    }
}
