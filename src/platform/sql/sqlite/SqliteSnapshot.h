#pragma once

#include "platform/sql/RowSource.h"
#include "platform/sql/sqlite/SqliteStatement.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace SqliteReads {

struct CloseConnection {
    void operator()(sqlite3* handle) const;
};
using OwnConnection = std::unique_ptr<sqlite3, CloseConnection>;

// A read-only connection of its own to the file of handle's main database, which waits for a
// lock as long as handle does; null for a database in memory or a file it cannot open.
OwnConnection OpenReadOnly(sqlite3* handle);

// One statement read on a read-only connection of the load's own, in one read transaction held
// for the whole load; null when the database is not in WAL mode or the statement does not run
// on a fresh connection (a temporary or attached table).
std::unique_ptr<RowSource> OpenSnapshot(sqlite3* handle, const QString& sql);
// A whole table so, in the order of its row number; it can read the table's last rows ahead
// of the load, in the same read transaction.
std::unique_ptr<RowSource> OpenSnapshot(sqlite3* handle, const NumberedTable& table);

} // namespace SqliteReads
