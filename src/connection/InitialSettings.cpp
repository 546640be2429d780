/*
 * Turns the settings file into the dialog's starting values and the connection limits; both
 * readers go through SettingsFile::Value, so an ignored file acts like one without keys.
 */
#include "connection/InitialSettings.h"

#include "connection/CredentialStore.h"

#include <QFileInfo>

namespace {

const QString FileName = QStringLiteral("dictview.ini");

// Accepts whole numbers from 1 to 3600; 0, 3601, text or a missing key give `fallback`.
std::chrono::seconds Seconds(const SettingsFile& file, const QString& key, std::chrono::seconds fallback)
{
    bool ok = false;
    const int value = file.Value(key).toInt(&ok);
    // A wait of no limit at all is what the limits are there to prevent.
    return ok && value > 0 && value <= 3600 ? std::chrono::seconds(value) : fallback;
}

} // namespace

SettingsFile::SettingsFile()
{
    const QFileInfo info(FileName);
    // A missing file passes too: QSettings then just has no keys, and no warning is due.
    if (!info.exists() || info.isFile())
        settings_.emplace(FileName, QSettings::IniFormat);
    else
        qWarning("dictview: %s is not a regular file; its settings are ignored", qPrintable(FileName));
}

// The invalid QVariant converts to an empty string, and toInt reports failure on it, so callers
// need no check.
QVariant SettingsFile::Value(const QString& key) const
{
    return settings_ ? settings_->value(key) : QVariant();
}

// Can block for up to CredentialStoreTimeout while the store answers.
InitialSettings ReadInitialSettings(const SettingsFile& file)
{
    InitialSettings s;
    s.dataSource = file.Value(QStringLiteral("Connection/DataSource")).toString();
    s.user = file.Value(QStringLiteral("Connection/User")).toString();
    // With nothing configured every initial value stays empty, so there is nothing to ask.
    if (!s.dataSource.isEmpty() || !s.user.isEmpty())
        s.password = LookUpPassword(s.dataSource, s.user).value_or(QString());
    return s;
}

Connections::Limits ReadConnectionLimits(const SettingsFile& file)
{
    Connections::Limits limits;
    // The default goes in as its own fallback, so one bad key leaves the other limit unaffected.
    limits.connect = Seconds(file, QStringLiteral("Limits/ConnectSeconds"), limits.connect);
    limits.lockWait = Seconds(file, QStringLiteral("Limits/LockWaitSeconds"), limits.lockWait);
    return limits;
}
