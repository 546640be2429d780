#include "check/Catalogue.h"

#include "browse/TableNameRule.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/Connections.h"
#include "platform/sql/dispatch/Connect.h"
#include "platform/sql/dispatch/SchemaVersion.h"

#include <QCoreApplication>
#include <QSqlRecord>

TableColumns ReadTableColumns(const QSqlDatabase& db, const QString& table, Dialect::Folding folding)
{
    const std::optional<QString> name = ApplyTableNameRule(table);
    if (!name)
        return {TableColumns::State::Unreadable, {}, CheckTexts::tr("«%1» не годится как имя таблицы").arg(table)};
    if (!db.isOpen())
        return {TableColumns::State::Unreadable, {}, db.lastError().text()};
    // The drivers split off the schema; Qt's PostgreSQL driver looks the name up as written, so
    // it is folded here as the database folds it. A database that ignores case needs nothing.
    const QSqlRecord record = db.record(folding == Dialect::Folding::IgnoreCase ? *name : FoldedName(*name, folding));
    // The drivers answer an empty record for a catalogue they could not read, too.
    if (record.isEmpty() && Connections::Dropped(db))
        return {TableColumns::State::Unreadable, {}, CheckTexts::tr("соединение с базой данных прервано")};
    if (record.isEmpty())
        return {TableColumns::State::Missing, {}, {}};
    TableColumns columns;
    for (int i = 0; i < record.count(); ++i)
        columns.names << record.fieldName(i);
    return columns;
}

CatalogueConnection::CatalogueConnection(const QString& name) : name_(name)
{ }

CatalogueConnection::~CatalogueConnection()
{
    Connections::Disconnect(name_);
}

QSqlDatabase CatalogueConnection::Database(const QString& connectionString)
{
    if (connectionString != connectionString_) {
        Connections::Disconnect(name_);
        connectionString_ = connectionString;
    }
    if (Connections::Reusable(name_))
        return QSqlDatabase::database(name_, false);
    // A connection made anew may reach another file, whose schema's version says nothing of
    // the columns kept.
    columns_.clear();
    return Connections::Connect(name_, connectionString);
}

TableColumns CatalogueConnection::Columns(const QSqlDatabase& db, const QString& table, Dialect::Folding folding)
{
    const std::optional<qint64> version = Connections::SchemaVersion(db);
    if (version != schemaVersion_) {
        columns_.clear();
        schemaVersion_ = version;
    }
    if (!version)
        return ReadTableColumns(db, table, folding);
    if (const auto kept = columns_.constFind(table); kept != columns_.cend())
        return *kept;
    const TableColumns columns = ReadTableColumns(db, table, folding);
    // A catalogue that could not be read is tried again next time.
    if (columns.state != TableColumns::State::Unreadable)
        columns_.insert(table, columns);
    return columns;
}

Catalogue ReadCatalogue(CatalogueConnection& connection, const QString& connectionString, const QString& table)
{
    try {
        const QSqlDatabase db = connection.Database(connectionString);
        const Dialect::Folding folding = Dialect::UnquotedNameFolding(db);
        return {folding, connection.Columns(db, table, folding)};
    } catch (const Exception& error) {
        return {Dialect::Folding::Exact, {TableColumns::State::Unreadable, {}, error.Message()}};
    }
}
