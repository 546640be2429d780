#pragma once

#include <QString>

// Which backend a connection string's data source names.
namespace DataSources {

enum class Kind { SQLite, PostgreSQL, ODBC };

struct Target {
    Kind kind;
    QString location; // file path, URL or data source name, as given
};

// Throws EDatabaseError for a data source that cannot be used safely.
Target Choose(const QString& dataSource);

// The file a SQLite data source names, without its "sqlite:" prefix.
QString SqliteFile(const QString& location);

} // namespace DataSources
