#pragma once

#include "platform/sql/Connections.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>

// dictview.ini in the working directory. Only a regular file is read: QSettings would wait
// forever on a FIFO that no one writes, or read a device without end, before the window could
// show. Anything else of that name is ignored, with one line on standard error.
class SettingsFile {
public:
    SettingsFile();
    QVariant Value(const QString& key) const;

private:
    std::optional<QSettings> settings_;
};

// The connection dialog's starting values: data source and user from the settings file; the
// password is never a setting: it comes from the credential store for that data source and user.
struct InitialSettings {
    QString dataSource;
    QString user;
    QString password;
};

InitialSettings ReadInitialSettings(const SettingsFile& file);

// How long connecting and waiting for a lock may take, from [Limits] ConnectSeconds and
// LockWaitSeconds; a missing or unusable value keeps the default.
Connections::Limits ReadConnectionLimits(const SettingsFile& file);
