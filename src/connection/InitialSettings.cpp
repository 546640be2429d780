#include "connection/InitialSettings.h"

#include "connection/CredentialStore.h"

#include <QSettings>

InitialSettings ReadInitialSettings()
{
    QSettings ini(QStringLiteral("dictview.ini"), QSettings::IniFormat);
    InitialSettings s;
    s.dataSource = ini.value(QStringLiteral("Connection/DataSource")).toString();
    s.user = ini.value(QStringLiteral("Connection/User")).toString();
    // With nothing configured every initial value stays empty, so there is nothing to ask.
    if (!s.dataSource.isEmpty() || !s.user.isEmpty())
        s.password = LookUpPassword(s.dataSource, s.user).value_or(QString());
    return s;
}
