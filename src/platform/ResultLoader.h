#pragma once

#include "platform/RecordBuffer.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

// Runs a statement and brings its whole result to the client.
namespace ResultLoader {

struct Column {
    QString name;          // as the result gives it
    bool numeric = false;  // a number column, so a numeric text still reads as a number
    int displayWidth = 0;  // characters, from the declared size where the driver tells one
};

// Throws EDatabaseError with the driver's text.
std::vector<Column> Load(QSqlDatabase& db, const QString& sql, RecordBuffer& buffer);

} // namespace ResultLoader
