#pragma once

#include "platform/sql/BackgroundCount.h"
#include "platform/sql/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

namespace PostgresRows {

// A statement run with values bound to its placeholders, read to its end.
std::unique_ptr<RowSource> Execute(QSqlDatabase& db, const QString& sql, const QVariantList& values);
// A query's whole result, read in pieces while the user goes on working.
std::unique_ptr<RowSource> Stream(QSqlDatabase& db, const QString& sql);
// Counts a query's rows on a connection of its own.
std::unique_ptr<BackgroundCount> Count(QSqlDatabase& db, const QString& sql);

} // namespace PostgresRows
