#pragma once

#include <QSqlDatabase>

struct sqlite3;
struct pg_conn;

// The driver's own connection under an open QSQLITE, QPSQL or QODBC one (an ODBC HDBC).
namespace NativeHandles {

sqlite3* SqliteHandle(const QSqlDatabase& db);
pg_conn* PostgresHandle(const QSqlDatabase& db);
void* OdbcHandle(const QSqlDatabase& db);

} // namespace NativeHandles
