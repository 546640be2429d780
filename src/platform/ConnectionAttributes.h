#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

// The value of the last attribute of that name, compared without regard to case.
std::optional<QString> Value(const QList<Attribute>& attributes, const QString& name);

} // namespace ConnectionAttributes
