#pragma once

#include "platform/sql/ConnectionAttributes.h"

#include <QString>

// "Provider=OraOLEDB.Oracle.1;Password=…;Persist Security Info=True;User ID=…;Data Source=…".
// A value that holds ";", "=", a quote or blanks at its edges is double-quoted, so a typed
// value can never add or change an attribute; plain values stand as typed.
QString BuildConnectionString(const QString& ConTns, const QString& ConUser, const QString& ConPas);
