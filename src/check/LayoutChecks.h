#pragma once

#include "check/Finding.h"
#include "platform/sql/Dialect.h"

#include <QStringList>

// The checks of one table's dictionary entry over plain rows, as the fields and keys statements
// show them: sizes and offsets as the text the database gives, a key segment's field as its
// name (empty when the segment's field has no row). None of them reads a database.

struct FieldRow {
    QString name;
    QString size;
    QString offset;
};

struct KeySegment {
    QString key;
    QString field;
};

// Which columns the table named in the entry has, as the database's catalogue lists them.
struct TableColumns {
    enum class State { Found, Missing, Unreadable };
    State state = State::Found;
    QStringList names;
    QString error; // why the catalogue could not be read
};

// A name as the database reads it written without quotes, so that two names that reach the
// same column compare equal.
QString FoldedName(const QString& name, Dialect::Folding folding);

// Sizes and offsets: a missing or negative one; taken in order of offset, two fields whose
// bytes overlap and a gap between one field's end and the next one's offset; two fields of the
// same name.
Findings CheckFieldLayout(const QList<FieldRow>& fields, Dialect::Folding folding);

// A segment whose field is not a field of this entry; a key with two segments on one field.
Findings CheckKeys(const QList<KeySegment>& keys, const QList<FieldRow>& fields, Dialect::Folding folding);

// Fields the table lacks and columns the dictionary does not list; a table that is missing or
// whose catalogue could not be read is one finding.
Findings CheckColumns(
    const QString& table, const QList<FieldRow>& fields, const TableColumns& columns, Dialect::Folding folding);

// Every check of one entry, in the order the user reads them: the layout, the keys, the table.
Findings CheckEntry(const QString& table, const QList<FieldRow>& fields, const QList<KeySegment>& keys,
    const TableColumns& columns, Dialect::Folding folding);
