#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The preset file is bytes, not text: a line that the program did not write goes back to
// the file exactly as it was read, whatever its encoding.
using PresetLines = QList<QByteArray>;

// CR, LF and CRLF each end a line; text after the last break is a line when not empty.
PresetLines SplitPresetText(const QByteArray& text);

// Raises "Cannot open file %s" when the file cannot be read or is not a regular file (a FIFO,
// a device, a directory), at once.
PresetLines ReadPresetLines(const QString& fileName);

// The first three ";"-ended fields of a preset line; text after the last ";" is no field.
struct PresetFields {
    std::optional<QByteArray> tns;
    std::optional<QByteArray> user;
    std::optional<QByteArray> password;
};
PresetFields SplitPresetLine(const QByteArray& line);

// Appends "tns;user;;" to the file unless that exact line is there, rewriting every line
// break as CRLF and keeping the file's owner, group and mode. The password never goes to
// the file. Raises "Cannot open file %s", "Cannot create file %s" or "Stream write error";
// after an error the file keeps its content.
void RecordPreset(const QString& fileName, const QString& ConTns, const QString& ConUser);
