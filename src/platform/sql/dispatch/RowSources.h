#pragma once

#include "platform/sql/BackgroundCount.h"
#include "platform/sql/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

// Picks the row source of the backend under a connection.
namespace RowSources {

// Runs a statement with values bound to its placeholders. Throws EDatabaseError with the
// driver's text (any password masked).
std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// A query's whole result, read in the pieces that an incremental load asks for while the
// user goes on working: the read keeps no other session's writes waiting and holds no more
// of the result than the load has not yet taken.
std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql);
// Starts counting a query's rows on a thread and a connection of their own; null where the
// backend cannot count without keeping another session's writes waiting, and through ODBC
// drivers other than psqlODBC.
std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql);

} // namespace RowSources
