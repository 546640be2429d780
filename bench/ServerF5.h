#pragma once

#include <QString>

// F5 over the servers that tests/support/with-servers.sh starts: the PostgreSQL server
// through QPSQL, and the ODBC data source. Prints "F5 PostgreSQL" and "F5 ODBC", or says
// why a line is skipped when no server is given in the environment. The rows are those of
// the content table in the SQLite dictionary at dictionaryPath.
void MeasureServerF5(const QString& dictionaryPath);
