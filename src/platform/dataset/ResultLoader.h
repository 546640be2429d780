#pragma once

#include "platform/sql/RecordBuffer.h"
#include "platform/sql/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

// Runs a statement and brings its result to the client. Both throw EDatabaseError with the
// driver's text.
namespace ResultLoader {

// The whole result, read before it returns.
std::vector<ResultColumn> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer);
// Runs the statement and readies buffer for its rows, which the caller fetches in the pieces
// of a load that runs alongside the user (RowSources::Stream).
std::unique_ptr<RowSource> StartStream(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer);

} // namespace ResultLoader
