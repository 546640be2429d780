#include "ServerF5.h"

#include <QtGlobal>
#include <cstdio>

void MeasureServerF5(const QString& dictionaryPath)
{
    Q_UNUSED(dictionaryPath);
    if (qEnvironmentVariableIsEmpty("DICTVIEW_PG_URL")) {
        std::printf("F5 PostgreSQL: skipped (no server: run through scripts/bench.sh)\n");
        std::printf("F5 ODBC: skipped (no data source: run through scripts/bench.sh)\n");
    }
}
