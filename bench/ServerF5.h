#pragma once

#include <QString>
#include <functional>

// F5 over the servers that tests/support/with-servers.sh starts: the PostgreSQL server
// through QPSQL, and the ODBC data source. Prints "F5 PostgreSQL" and "F5 ODBC", or says
// why a line is skipped when no server is given in the environment. The rows are those of
// the content table in the SQLite dictionary at dictionaryPath. Then makes a table of
// OdbcFreezeRows rows on the server, listed in its dictionary, and hands its name to
// measureOdbcFreeze.
constexpr int OdbcFreezeRows = 2000000;
void MeasureServerF5(const QString& dictionaryPath, const std::function<void(const QString&)>& measureOdbcFreeze);
