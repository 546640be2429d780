/*
 * Turns a parsed select and its result's columns into the names, fixed values and key that writing
 * its rows needs. Names take two forms: SQL text, where a plain name stays bare and an exact one
 * is quoted by the driver, and the form the database stores, used only for comparing. Resolve
 * spells out the table and columns first, then looks for the condition's columns and the candidate
 * keys among baseColumns, whose indexes serve as column numbers throughout.
 */
#include "platform/dataset/WriteTarget.h"

#include "platform/sql/Dialect.h"
#include "platform/sql/KeyDiscovery.h"

#include <QSqlDriver>

namespace {

using Identifier = UpdatableStatement::Identifier;
using Dialect::Folding;

QString SqlName(const QSqlDriver& driver, const Identifier& name, QSqlDriver::IdentifierType type)
{
    return name.plain ? name.name : driver.escapeIdentifier(name.name, type);
}

// PostgreSQL folds only the Latin letters of an unquoted name.
QString AsciiLower(const QString& name)
{
    QString folded = name;
    // QString::toLower would change other letters too: "ÀB" has to become "Àb", not "àb", to equal
    // the stored name.
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

// The name the database keeps for a name of the statement or the result: an unquoted one
// as the database folds it, an exact one as it stands.
QString StoredName(const Identifier& name, Folding folding)
{
    if (!name.plain)
        return name.name;
    switch (folding) {
    case Folding::Lower: return AsciiLower(name.name);
    case Folding::Upper: return name.name.toUpper();
    default: return name.name;
    }
}

bool SameColumn(const Identifier& column, const QString& databaseName, Folding folding)
{
    // Here case is ignored even for exact names. Under Folding::Lower a plain MyCol matches a
    // stored mycol, while an exact MyCol does not.
    if (folding == Folding::IgnoreCase)
        return column.name.compare(databaseName, Qt::CaseInsensitive) == 0;
    return StoredName(column, folding) == databaseName;
}

std::optional<int> FindColumn(const std::vector<std::optional<Identifier>>& baseColumns, const Identifier& name,
                              Folding folding)
{
    const QString databaseName = StoredName(name, folding);
    const auto at = std::find_if(baseColumns.begin(), baseColumns.end(),
                                 [&](const auto& c) { return c && SameColumn(*c, databaseName, folding); });
    return at == baseColumns.end() ? std::nullopt : std::optional<int>(int(at - baseColumns.begin()));
}

std::optional<std::vector<int>> KeyInResult(const QStringList& key,
                                            const std::vector<std::optional<Identifier>>& baseColumns, Folding folding)
{
    std::vector<int> columns;
    for (const QString& part : key) {
        const auto at = FindColumn(baseColumns, Identifier{.name = part, .plain = false}, folding);
        // One missing part rules out the whole key, since the remaining columns could match
        // several rows.
        if (!at)
            return std::nullopt;
        columns.push_back(*at);
    }
    return columns;
}

} // namespace

WriteTarget WriteTarget::Resolve(QSqlDatabase& db, const UpdatableStatement& statement,
                                 const std::vector<std::optional<Identifier>>& baseColumns,
                                 const std::vector<ResultColumn>& resultColumns)
{
    const QSqlDriver& driver = *db.driver();
    const Folding folding = Dialect::UnquotedNameFolding(db);
    WriteTarget target;
    QStringList parts;
    for (const Identifier& part : statement.Table())
        parts << SqlName(driver, part, QSqlDriver::TableName);
    target.table = parts.join(u'.');
    target.condition = statement.Condition();
    target.returning = Dialect::SupportsReturning(db);
    if (!target.returning)
        target.insertedRow = Dialect::InsertedRowCondition(db);
    for (size_t c = 0; c < baseColumns.size(); ++c) {
        const auto& column = baseColumns[c];
        // A computed column gets an empty name instead of being skipped: this keeps the indexes
        // aligned with the result, and Writable tests for it.
        target.columns.push_back(column ? SqlName(driver, *column, QSqlDriver::FieldName) : QString());
        target.comparable.push_back(resultColumns[c].comparable);
    }
    for (const auto& [column, value] : statement.ConditionValues()) {
        const auto loaded = FindColumn(baseColumns, column, folding);
        // A fixed column that the result does not show is kept with -1, so that its value is still
        // there for a new row.
        target.fixed.push_back({SqlName(driver, column, QSqlDriver::FieldName), loaded.value_or(-1), value});
    }

    const auto& table = statement.Table();
    // Needs an updatable statement, whose table has one or two parts; on an empty list the back()
    // below would be undefined.
    const QString schema = table.size() == 2 ? table.front().name : QString();
    // The first candidate found whole in the result wins, so their order matters; if none is, the
    // key stays empty.
    for (const QStringList& key : KeyDiscovery::CandidateKeys(db, target.table, schema, table.back().name)) {
        if (auto columns = KeyInResult(key, baseColumns, folding)) {
            target.key = std::move(*columns);
            break;
        }
    }
    return target;
}

std::vector<int> WriteTarget::Writable() const
{
    std::vector<int> writable;
    for (int c = 0; c < int(columns.size()); ++c)
        if (!columns[size_t(c)].isEmpty())
            writable.push_back(c);
    return writable;
}
