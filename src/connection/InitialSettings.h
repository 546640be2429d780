#pragma once

#include "platform/sql/Connections.h"

#include <QString>

// The connection dialog's starting values: data source and user from dictview.ini in the
// working directory; the password is never a setting: it comes from the credential store
// for that data source and user.
struct InitialSettings {
    QString dataSource;
    QString user;
    QString password;
};

InitialSettings ReadInitialSettings();

// How long connecting and waiting for a lock may take, from dictview.ini's [Limits]
// ConnectSeconds and LockWaitSeconds; a missing or unusable value keeps the default.
Connections::Limits ReadConnectionLimits();
