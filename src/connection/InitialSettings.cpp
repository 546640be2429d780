#include "connection/InitialSettings.h"

#include "connection/CredentialStore.h"

#include <QSettings>

namespace {

QSettings Ini()
{
    return QSettings(QStringLiteral("dictview.ini"), QSettings::IniFormat);
}

std::chrono::seconds Seconds(const QSettings& ini, const QString& key, std::chrono::seconds fallback)
{
    bool ok = false;
    const int value = ini.value(key).toInt(&ok);
    // A wait of no limit at all is what the limits are there to prevent.
    return ok && value > 0 && value <= 3600 ? std::chrono::seconds(value) : fallback;
}

} // namespace

InitialSettings ReadInitialSettings()
{
    const QSettings ini = Ini();
    InitialSettings s;
    s.dataSource = ini.value(QStringLiteral("Connection/DataSource")).toString();
    s.user = ini.value(QStringLiteral("Connection/User")).toString();
    // With nothing configured every initial value stays empty, so there is nothing to ask.
    if (!s.dataSource.isEmpty() || !s.user.isEmpty())
        s.password = LookUpPassword(s.dataSource, s.user).value_or(QString());
    return s;
}

Connections::Limits ReadConnectionLimits()
{
    const QSettings ini = Ini();
    Connections::Limits limits;
    limits.connect = Seconds(ini, QStringLiteral("Limits/ConnectSeconds"), limits.connect);
    limits.lockWait = Seconds(ini, QStringLiteral("Limits/LockWaitSeconds"), limits.lockWait);
    return limits;
}
