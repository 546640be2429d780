#pragma once

#include <QSqlDatabase>
#include <optional>

namespace Connections {

// A number that changes whenever the database's schema does, where the backend keeps one
// that costs less to read than a table's columns (SQLite's schema cookie); none elsewhere, or
// when it cannot be read, and then what depends on the schema is read anew each time.
std::optional<qint64> SchemaVersion(const QSqlDatabase& db);

} // namespace Connections
