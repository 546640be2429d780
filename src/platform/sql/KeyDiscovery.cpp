/*
 * Gathers the column lists that can identify a row, from Qt's primary index and from the
 * database's own catalog. Both catalog queries return rows of index and column, which IndexColumns
 * groups into one list per index. Drivers other than QSQLITE and QPSQL yield the primary key at
 * most. A primary key backed by a unique index can appear twice, which callers must allow for.
 */
#include "platform/sql/KeyDiscovery.h"

#include <QSqlIndex>
#include <QSqlQuery>
#include <map>

namespace KeyDiscovery {

namespace {

QStringList Columns(const QSqlIndex& index)
{
    QStringList names;
    for (int i = 0; i < index.count(); ++i)
        names << index.fieldName(i);
    return names;
}

// Runs a look-up whose rows are (index, column); NULL columns (expressions) spoil their index.
std::vector<QStringList> IndexColumns(QSqlQuery& query)
{
    if (!query.exec())
        return {};
    std::vector<QStringList> keys;
    std::map<QString, size_t> byIndex;
    std::vector<bool> spoiled;
    while (query.next()) {
        const QString index = query.value(0).toString();
        // The current size is the slot a new index will take, so keys keep the query's order and
        // not the map's. Rows (a, x), (b, y), (a, z) give {x, z} and {y}.
        auto [at, added] = byIndex.try_emplace(index, keys.size());
        if (added) {
            keys.emplace_back();
            spoiled.push_back(false);
        }
        // The index is only marked here, since erasing it would shift the slots stored in byIndex.
        // Without the missing part, its other columns might match several rows.
        if (query.isNull(1))
            spoiled[at->second] = true;
        else
            keys[at->second] << query.value(1).toString();
    }
    std::vector<QStringList> usable;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!spoiled[i] && !keys[i].isEmpty())
            usable.push_back(keys[i]);
    return usable;
}

std::vector<QStringList> SqliteUniqueIndexes(QSqlDatabase& db, const QString& schema, const QString& name)
{
    // The table-valued pragmas take the names as bound values, not as SQL text.
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "select l.name, i.name from pragma_index_list(?, ?) l join pragma_index_info(l.name, ?) i "
        "where l.\"unique\" and not l.partial order by l.seq, i.seqno"));
    // SQLite calls the database opened by the connection itself "main".
    const QString inSchema = schema.isEmpty() ? QStringLiteral("main") : schema;
    // Bound in the order of the question marks: the table and schema for the index list, then the
    // schema again for each index's columns.
    query.addBindValue(name);
    query.addBindValue(inSchema);
    query.addBindValue(inSchema);
    return IndexColumns(query);
}

std::vector<QStringList> PostgresUniqueIndexes(QSqlDatabase& db, const QString& table)
{
    // regclass reads the name as SQL does (folding, quotes, schema), from a bound value.
    QSqlQuery query(db);
    // The primary key's index sorts first, the others by their object number. A name that regclass
    // cannot resolve makes the query fail, and IndexColumns then returns no keys.
    query.prepare(QStringLiteral(
        "select i.indexrelid::text, a.attname from pg_index i "
        "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
        "where i.indrelid = cast(? as regclass) and i.indisunique and i.indpred is null "
        "and i.indexprs is null order by i.indisprimary desc, i.indexrelid"));
    query.addBindValue(table);
    return IndexColumns(query);
}

} // namespace

std::vector<QStringList> CandidateKeys(QSqlDatabase& db, const QString& table, const QString& schema,
                                       const QString& name)
{
    std::vector<QStringList> keys;
    const QStringList primary = Columns(db.primaryIndex(table));
    if (!primary.isEmpty())
        keys.push_back(primary);
    std::vector<QStringList> unique;
    if (db.driverName() == QLatin1String("QSQLITE"))
        unique = SqliteUniqueIndexes(db, schema, name);
    else if (db.driverName() == QLatin1String("QPSQL"))
        unique = PostgresUniqueIndexes(db, table);
    // Appended after the primary key, so a caller that takes the first entry gets the primary key
    // whenever there is one.
    keys.insert(keys.end(), unique.begin(), unique.end());
    return keys;
}

} // namespace KeyDiscovery
