#pragma once

#include <QString>

// The statements of the structure and content views. The format number is written in
// plain decimal: a minus sign when negative, no leading zeros, no grouping, no blank.

// One row per table of the dictionary, by name: name, description, format number.
QString TableListStatement();

// One row per field of the format: name, description, type shown as text, size, offset.
QString FieldsStatement(int formatNumber);

// One row per key segment of the format: key number and the name of its field.
QString KeysStatement(int formatNumber);

// Every column of every row of the named table. Throws when the table-name rule refuses
// the name, so that no other text ever reaches the statement.
QString ContentStatement(const QString& tableName);
