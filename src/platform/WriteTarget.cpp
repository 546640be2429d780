/*
 * Turns a parsed statement and its result's base columns into the SQL names for writing rows back,
 * and picks the columns that identify a row. Resolve builds the table and column names first, then
 * tries the candidate keys from KeyDiscovery in order through KeyInResult.
 */
#include "platform/WriteTarget.h"

#include "platform/KeyDiscovery.h"

#include <QSqlDriver>

namespace {

using Identifier = UpdatableStatement::Identifier;

QString SqlName(const QSqlDriver& driver, const Identifier& name, QSqlDriver::IdentifierType type)
{
    return name.plain ? name.name : driver.escapeIdentifier(name.name, type);
}

// Unquoted names fold, so they match whatever the database's case; quoted ones match exactly.
bool SameColumn(const Identifier& column, const QString& databaseName)
{
    return column.name.compare(databaseName, column.plain ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// Gives the key's positions in the result, in the key's order, or nothing when a part is missing:
// key ID, LINE over columns LINE, NAME, ID gives 2, 0.
std::optional<std::vector<int>> KeyInResult(const QStringList& key,
                                            const std::vector<std::optional<Identifier>>& baseColumns)
{
    std::vector<int> columns;
    for (const QString& part : key) {
        const auto at = std::find_if(baseColumns.begin(), baseColumns.end(),
                                     [&](const auto& c) { return c && SameColumn(*c, part); });
        if (at == baseColumns.end())
            return std::nullopt;
        columns.push_back(int(at - baseColumns.begin()));
    }
    return columns;
}

} // namespace

WriteTarget WriteTarget::Resolve(QSqlDatabase& db, const UpdatableStatement& statement,
                                 const std::vector<std::optional<Identifier>>& baseColumns)
{
    const QSqlDriver& driver = *db.driver();
    WriteTarget target;
    QStringList parts;
    for (const Identifier& part : statement.Table())
        parts << SqlName(driver, part, QSqlDriver::TableName);
    target.table = parts.join(u'.');
    target.condition = statement.Condition();
    // A read-only column still takes an empty entry, so that positions match the loaded columns.
    for (const auto& column : baseColumns)
        target.columns.push_back(column ? SqlName(driver, *column, QSqlDriver::FieldName) : QString());

    const auto& table = statement.Table();
    const QString schema = table.size() == 2 ? table.front().name : QString();
    // table.back() needs at least one table part. When no key fits, target.key stays empty.
    for (const QStringList& key : KeyDiscovery::CandidateKeys(db, target.table, schema, table.back().name)) {
        if (auto columns = KeyInResult(key, baseColumns)) {
            target.key = std::move(*columns);
            break;
        }
    }
    return target;
}
