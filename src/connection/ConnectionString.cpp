#include "connection/ConnectionString.h"

#include "platform/ConnectionAttributes.h"

QString BuildConnectionString(const QString& ConTns, const QString& ConUser, const QString& ConPas)
{
    using ConnectionAttributes::QuoteValue;
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=") + QuoteValue(ConPas)
        + QStringLiteral(";Persist Security Info=True;User ID=") + QuoteValue(ConUser)
        + QStringLiteral(";Data Source=") + QuoteValue(ConTns);
}

ConnectionParameters ParseConnectionString(const QString& connectionString)
{
    const auto attributes = ConnectionAttributes::Parse(connectionString);
    auto value = [&](const char* name) {
        return ConnectionAttributes::Value(attributes, QLatin1String(name)).value_or(QString());
    };
    return {value("Provider"), value("Password"), value("User ID"), value("Data Source")};
}
