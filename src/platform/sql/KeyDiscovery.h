#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// Finds the column sets that identify one row of a table: its primary key first, then its
// unique indexes (without a condition or an expression). Names are the database's own.
namespace KeyDiscovery {

// table: the name as written into SQL; schema and name: the same, unquoted, for the look-ups
// that take them as values. A look-up that fails counts as finding nothing, so a row is then
// identified by all its values.
std::vector<QStringList> CandidateKeys(QSqlDatabase& db, const QString& table, const QString& schema,
                                       const QString& name);

} // namespace KeyDiscovery
