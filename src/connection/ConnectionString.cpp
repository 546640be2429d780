/*
 * Joins data source, user and password into an OLE DB connection string for Oracle, each value
 * passed through QuoteValue first.
 */
#include "connection/ConnectionString.h"

QString BuildConnectionString(const QString& ConTns, const QString& ConUser, const QString& ConPas)
{
    using ConnectionAttributes::QuoteValue;
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=") + QuoteValue(ConPas)
        + QStringLiteral(";Persist Security Info=True;User ID=") + QuoteValue(ConUser)
        + QStringLiteral(";Data Source=") + QuoteValue(ConTns);
}
