#include "check/StructureCheck.h"

#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// The loaded columns of the fields and keys statements that the check reads; the user may
// drag a column elsewhere, but the loaded order stays the statement's.
constexpr int FieldNameColumn = 0;
constexpr int FieldSizeColumn = 3;
constexpr int FieldOffsetColumn = 4;
constexpr int KeyNumberColumn = 0;
constexpr int KeyFieldColumn = 1;

QList<FieldRow> FieldRows(const TADOQuery& query)
{
    QList<FieldRow> rows;
    for (int row = 0; row < query.RecordCount(); ++row)
        rows.append({query.DisplayText(row, FieldNameColumn), query.DisplayText(row, FieldSizeColumn),
            query.DisplayText(row, FieldOffsetColumn)});
    return rows;
}

QList<KeySegment> KeySegments(const TADOQuery& query)
{
    QList<KeySegment> rows;
    for (int row = 0; row < query.RecordCount(); ++row)
        rows.append({query.DisplayText(row, KeyNumberColumn), query.DisplayText(row, KeyFieldColumn)});
    return rows;
}

TDataSource& SourceOf(TDBGrid& grid)
{
    return *grid.DataSource();
}

void MarkRows(TDBGrid& grid, const Findings& findings, Finding::Place place)
{
    RowMarks marks;
    for (const Finding& finding : findings)
        if (finding.place == place)
            marks.Mark(finding.row, finding.text);
    SourceOf(grid).SetRowMarks(std::move(marks));
}

} // namespace

StructureCheck::StructureCheck(TDBGrid& fields, TDBGrid& keys, QLabel& count)
    : fields_(fields), keys_(keys), count_(count), connection_(QStringLiteral("dictview/check/structure"))
{ }

QString StructureCheck::CountText(qsizetype findings)
{
    return findings == 0 ? QString() : CheckTexts::tr("Нарушений описания: %1").arg(findings);
}

void StructureCheck::Clear()
{
    // The line keeps its place: hidden and shown again on every command, it would make the
    // keys grid shrink and grow, laid out twice each time.
    count_.clear();
    count_.setToolTip({});
    SourceOf(fields_).SetRowMarks({});
    SourceOf(keys_).SetRowMarks({});
}

void StructureCheck::Run(const QString& table)
{
    const TADOQuery& fieldsQuery = *fields_.DataSet();
    const TADOQuery& keysQuery = *keys_.DataSet();
    if (!fieldsQuery.Active() || !keysQuery.Active()) {
        Clear();
        return;
    }
    const QList<FieldRow> fields = FieldRows(fieldsQuery);
    const Catalogue catalogue = ReadCatalogue(connection_, fieldsQuery.ConnectionString(), table);
    const Findings findings = CheckEntry(table, fields, KeySegments(keysQuery), catalogue.columns, catalogue.folding);
    MarkRows(fields_, findings, Finding::Place::Field);
    MarkRows(keys_, findings, Finding::Place::Key);
    // What concerns the table as a whole has no row to mark: the count line names it.
    QStringList line {CountText(findings.size())};
    for (const Finding& finding : findings)
        if (finding.place == Finding::Place::Table)
            line << finding.text;
    count_.setText(line.join(QStringLiteral(" · ")));
    count_.setToolTip(line.mid(1).join(u'\n'));
    count_.setVisible(!findings.isEmpty());
}
