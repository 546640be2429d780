/*
 * Judges one table's dictionary entry from plain rows and returns the faults as findings in the
 * user's language. CheckEntry joins three independent checks: the field layout, the key segments,
 * and the comparison with the real columns. A finding carries the index of its row in the list
 * passed in, so callers must keep that order to mark the right line. Names from the dictionary are
 * compared only after FoldedName, with the same folding throughout a run.
 */
#include "check/LayoutChecks.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

Finding FieldFinding(int row, const QString& field, const QString& text)
{
    return {Finding::Place::Field, row, field, text};
}

// The bytes of a field whose size and offset are whole numbers, not negative: offset to end.
// Unsigned, so that the end of any two such numbers is exact: each is below 2^63, their sum
// below 2^64, where a signed sum would wrap to a negative end near 2^63.
struct Extent {
    // The index in the list of fields, kept because sorting by offset moves the extents away from
    // it.
    int row;
    quint64 offset;
    quint64 end;
};

Extent ExtentOf(int row, qint64 offset, qint64 size)
{
    // The end is one past the last byte: offset 10 and size 4 give 14, for bytes 10 to 13. Both
    // numbers must have passed the test for negatives, since the cast would make a negative one
    // huge.
    return {row, quint64(offset), quint64(offset) + quint64(size)};
}

std::optional<qint64> WholeNumber(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 12 " is 12; an empty text, "12.5" or a number beyond 64
    // bits gives no value.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The finding on one size or offset, if any; the value otherwise.
std::optional<qint64> CheckedNumber(
    const QString& text, const char* missing, const char* negative, int row, const QString& field, Findings& findings)
{
    // An empty result means that the finding has already been added, so the caller only has to
    // leave the field out. The two texts arrive untranslated and are translated here.
    const std::optional<qint64> value = WholeNumber(text);
    if (!value)
        findings << FieldFinding(row, field, CheckTexts::tr(missing));
    else if (*value < 0)
        findings << FieldFinding(row, field, CheckTexts::tr(negative).arg(*value));
    else
        return value;
    return std::nullopt;
}

void CheckOverlapsAndGaps(QList<Extent> extents, const QList<FieldRow>& fields, Findings& findings)
{
    // Stable, so that of two fields at the same offset the one in the later row is reported as
    // overlapping the earlier.
    std::stable_sort(
        extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
    // The field that reaches furthest so far: a later field overlaps it or leaves a gap after it.
    std::optional<Extent> reach;
    // With A at 0–9, B at 2–4 and C at 8–11, B overlaps A but does not replace it, since it ends
    // sooner; C is then compared with A and overlaps too, where a comparison with its neighbour B
    // would have found a gap. C now reaches furthest with end 12, so a field at 15 leaves a gap of
    // 3.
    for (const Extent& extent : extents) {
        // A field of no bytes overlaps nothing.
        if (reach && extent.offset < reach->end && extent.end > extent.offset) {
            // Neither end minus 1 can wrap below zero: this field has at least one byte, and the
            // other ends after this one's offset.
            findings << FieldFinding(extent.row, fields[extent.row].name,
                CheckTexts::tr("Байты %1–%2 перекрывают поле %3 (байты %4–%5)")
                    .arg(extent.offset)
                    .arg(extent.end - 1)
                    .arg(fields[reach->row].name)
                    .arg(reach->offset)
                    .arg(reach->end - 1));
        } else if (reach && extent.offset > reach->end) {
            findings << FieldFinding(extent.row, fields[extent.row].name,
                CheckTexts::tr("Пропуск %1 байт между полем %2 и этим полем")
                    .arg(extent.offset - reach->end)
                    .arg(fields[reach->row].name));
        }
        // The first field only sets the reach, so bytes free before it are not reported as a gap.
        // At equal ends the earlier field stays the one named.
        if (!reach || extent.end > reach->end)
            reach = extent;
    }
}

// The catalogue lists names as stored: compared as they are, unless the database ignores case.
QString CatalogueName(const QString& column, Dialect::Folding folding)
{
    return folding == Dialect::Folding::IgnoreCase ? column.toCaseFolded() : column;
}

} // namespace

QString FoldedName(const QString& name, Dialect::Folding folding)
{
    // Spaces around the name are dropped before folding: under Upper, " Code " becomes "CODE".
    const QString plain = name.trimmed();
    switch (folding) {
    case Dialect::Folding::Lower: return plain.toLower();
    case Dialect::Folding::Upper: return plain.toUpper();
    case Dialect::Folding::IgnoreCase: return plain.toCaseFolded();
    case Dialect::Folding::Exact: return plain;
    }
    return plain;
}

Findings CheckFieldLayout(const QList<FieldRow>& fields, Dialect::Folding folding)
{
    Findings findings;
    QList<Extent> extents;
    QSet<QString> names;
    for (int row = 0; row < fields.size(); ++row) {
        const FieldRow& field = fields[row];
        const std::optional<qint64> size =
            CheckedNumber(field.size, QT_TRANSLATE_NOOP("DictionaryCheck", "Размер не задан или не целое число"),
                QT_TRANSLATE_NOOP("DictionaryCheck", "Отрицательный размер %1"), row, field.name, findings);
        const std::optional<qint64> offset =
            CheckedNumber(field.offset, QT_TRANSLATE_NOOP("DictionaryCheck", "Смещение не задано или не целое число"),
                QT_TRANSLATE_NOOP("DictionaryCheck", "Отрицательное смещение %1"), row, field.name, findings);
        // A field lacking either number takes no part in the comparison of bytes, so the place it
        // occupies can show up as a gap before the next field.
        if (size && offset)
            extents.append(ExtentOf(row, *offset, *size));
        const QString name = FoldedName(field.name, folding);
        // The first field of a name stays unmarked and each repeat gets the finding. Blank names
        // count as equal to one another.
        if (names.contains(name))
            findings << FieldFinding(row, field.name, CheckTexts::tr("Поле с тем же именем уже описано"));
        names.insert(name);
    }
    CheckOverlapsAndGaps(extents, fields, findings);
    return findings;
}

Findings CheckKeys(const QList<KeySegment>& keys, const QList<FieldRow>& fields, Dialect::Folding folding)
{
    QSet<QString> names;
    for (const FieldRow& field : fields)
        names.insert(FoldedName(field.name, folding));
    Findings findings;
    // The pair matters, not the field alone: one field may serve keys 1 and 2, but not key 1
    // twice.
    QSet<std::pair<QString, QString>> segments;
    for (int row = 0; row < keys.size(); ++row) {
        const KeySegment& segment = keys[row];
        const QString name = FoldedName(segment.field, folding);
        // The empty name is tested by itself, because a field with a blank name would put an empty
        // string into the set and let the segment pass.
        if (name.isEmpty() || !names.contains(name)) {
            findings << Finding {Finding::Place::Key, row, segment.field,
                CheckTexts::tr("Ключ %1: поле сегмента не описано в этой таблице").arg(segment.key)};
        } else if (segments.contains({segment.key.trimmed(), name})) {
            findings << Finding {Finding::Place::Key, row, segment.field,
                CheckTexts::tr("Ключ %1: второй сегмент по тому же полю").arg(segment.key)};
        }
        segments.insert({segment.key.trimmed(), name});
    }
    return findings;
}

Findings CheckColumns(
    const QString& table, const QList<FieldRow>& fields, const TableColumns& columns, Dialect::Folding folding)
{
    // Without a list of columns the comparison would report each field as absent, so these two
    // states end in a single finding.
    switch (columns.state) {
    case TableColumns::State::Missing:
        return {{Finding::Place::Table, -1, {}, CheckTexts::tr("Таблицы %1 нет в базе данных").arg(table)}};
    case TableColumns::State::Unreadable:
        return {{Finding::Place::Table, -1, {},
            CheckTexts::tr("Не удалось прочитать каталог базы данных: %1").arg(columns.error)}};
    case TableColumns::State::Found: break;
    }
    QSet<QString> columnNames;
    // Only the dictionary's names are folded to upper or lower case. Under Upper, a field "code"
    // matches the column CODE, but a column stored as "Code" matches no field and is reported as
    // not described.
    for (const QString& column : columns.names)
        columnNames.insert(CatalogueName(column, folding));
    Findings findings;
    QSet<QString> described;
    for (int row = 0; row < fields.size(); ++row) {
        const QString name = FoldedName(fields[row].name, folding);
        described.insert(name);
        if (!columnNames.contains(name))
            findings << FieldFinding(
                row, fields[row].name, CheckTexts::tr("В таблице %1 нет такого столбца").arg(table));
    }
    // The opposite direction: such a column has no row in the fields grid, so the finding belongs
    // to the table and carries the column's name.
    for (const QString& column : columns.names) {
        if (!described.contains(CatalogueName(column, folding)))
            findings << Finding {
                Finding::Place::Table, -1, column, CheckTexts::tr("Столбец %1 не описан в словаре").arg(column)};
    }
    return findings;
}

Findings CheckEntry(const QString& table, const QList<FieldRow>& fields, const QList<KeySegment>& keys,
    const TableColumns& columns, Dialect::Folding folding)
{
    return CheckFieldLayout(fields, folding) + CheckKeys(keys, fields, folding)
        + CheckColumns(table, fields, columns, folding);
}
