#pragma once

#include <QString>
#include <QStringList>

// The attribute list of a connection string: "Name=value;Name=value". A value that could
// be mistaken for list syntax is double-quoted, so no value can add or change an attribute.
namespace ConnectionAttributes {

QString QuoteValue(const QString& value);

struct Attribute {
    QString name;
    QString value;
};

// Reads both the plain and the quoted form; names keep their spelling.
QList<Attribute> Parse(const QString& connectionString);

} // namespace ConnectionAttributes

// The attributes a connection is made from; of several with one name (in any case) the
// last counts, and a missing one is empty.
struct ConnectionParameters {
    QString provider;
    QString password;
    QString user;
    QString dataSource;
};

ConnectionParameters ParseConnectionString(const QString& connectionString);
