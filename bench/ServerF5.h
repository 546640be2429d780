#pragma once

#include <QString>
#include <functional>

// What the benchmark measures in children of its own on tables that the server holds.
struct ServerLines {
    // First rows and memory on a table of rows rows; backend is "PostgreSQL" or "ODBC", and
    // database the URL or the data source name, whose login the child reads from the
    // environment.
    std::function<void(const char* backend, const QString& database, const QString& table, int rows)> big;
    // The longest freeze over the ODBC data source dsn.
    std::function<void(const QString& dsn, const QString& table, int rows)> odbcFreeze;
};

// F5 over the servers that tests/support/with-servers.sh starts: the PostgreSQL server
// through QPSQL, and the ODBC data source. Prints "F5 PostgreSQL" and "F5 ODBC", or says
// why a line is skipped when no server is given in the environment. The rows are those of
// the content table in the SQLite dictionary at dictionaryPath. Then makes a table of
// BigServerRows rows and one of OdbcFreezeRows rows on the server, listed in its
// dictionary, and hands them to lines.
constexpr int BigServerRows = 10000000;
constexpr int OdbcFreezeRows = 2000000;
void MeasureServerF5(const QString& dictionaryPath, const ServerLines& lines);
