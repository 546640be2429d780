#pragma once

#include "check/LayoutChecks.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The columns of the table that a dictionary entry names, from the database's own catalogue:
// SQLite's table info, PostgreSQL's system catalogue, ODBC's SQLColumns. The name is read as a
// statement would read it unquoted, optionally qualified by a schema. Never throws: a name the
// table-name rule refuses, or a catalogue that cannot be read, says so in the result.
TableColumns ReadTableColumns(const QSqlDatabase& db, const QString& table, Dialect::Folding folding);

// A connection of the check's own, so that reading the catalogue never disturbs a grid's
// result; it starts over when the connection string changes or the old one no longer reaches
// its database. It keeps the tables' columns it has read while the database can tell that its
// schema has not changed since: going back to a table then costs no catalogue read.
class CatalogueConnection {
public:
    explicit CatalogueConnection(const QString& name);
    ~CatalogueConnection();
    CatalogueConnection(const CatalogueConnection&) = delete;
    CatalogueConnection& operator=(const CatalogueConnection&) = delete;

    // Throws EDatabaseError when the database cannot be reached.
    QSqlDatabase Database(const QString& connectionString);
    // ReadTableColumns over the database that Database gave.
    TableColumns Columns(const QSqlDatabase& db, const QString& table, Dialect::Folding folding);

private:
    QString name_;
    QString connectionString_;
    std::optional<qint64> schemaVersion_; // of the columns kept
    QHash<QString, TableColumns> columns_;
};

// How the database folds unquoted names, and the table's columns, through the check's own
// connection; a database that cannot be reached is a catalogue that cannot be read.
struct Catalogue {
    Dialect::Folding folding = Dialect::Folding::Exact;
    TableColumns columns;
};
Catalogue ReadCatalogue(CatalogueConnection& connection, const QString& connectionString, const QString& table);
