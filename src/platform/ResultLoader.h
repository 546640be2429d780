#pragma once

#include "platform/RecordBuffer.h"
#include "platform/RowSource.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

// Runs a statement and brings its whole result to the client.
namespace ResultLoader {

using Column = ResultColumn;

// Throws EDatabaseError with the driver's text.
std::vector<Column> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer);
// Runs the statement and readies buffer for its rows, which the caller fetches; a streamed
// result is read as RowSource::Stream reads it, for a load that runs alongside the user.
std::unique_ptr<RowSource> Start(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer, bool streamed = false);

} // namespace ResultLoader
