#pragma once

#include "platform/sql/BackgroundCount.h"
#include "platform/sql/sqlite/SqliteStatement.h"

#include <memory>
#include <optional>

namespace SqliteReads {

// Counts a statement's rows (table names a whole table it reads) on a read-only connection of
// its own. In WAL mode one count(*) that writers never wait for; with a rollback journal a
// whole table is counted in pages by its row number, holding the lock no longer than a page,
// and a count that another client's commit splits gives no rows. Null where it cannot count
// so: a database in memory, or, with a rollback journal, anything but a table with row numbers.
std::unique_ptr<BackgroundCount> OpenCount(sqlite3* handle, const QString& sql, const std::optional<TableName>& table);

} // namespace SqliteReads
