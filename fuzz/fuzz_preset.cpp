// Splitting survives any bytes, and recording a preset keeps every byte of every line that
// was in the file before, appending the preset line at most once.
#include "FuzzSupport.h"
#include "connection/PresetFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray TakeBytes(FuzzedDataProvider& input)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString());
}

// Only a semicolon completes a field. For "a;b" the count is 1, so tns holds "a" while user and
// password are absent, and the unfinished "b" belongs to no field.
void CheckSplitLine(const QByteArray& line)
{
    const PresetFields fields = SplitPresetLine(line);
    const qsizetype semicolons = line.count(';');
    Require(fields.tns.has_value() == (semicolons >= 1) && fields.user.has_value() == (semicolons >= 2)
                && fields.password.has_value() == (semicolons >= 3),
            "a field is present exactly when a \";\" ends it");
    QByteArray rebuilt;
    for (const auto* field : {&fields.tns, &fields.user, &fields.password})
        if (*field)
            rebuilt += **field + ';';
    // A prefix test, not equality: for "a;b" rebuilt is just "a;".
    Require(line.startsWith(rebuilt), "the fields are the line's own bytes, in order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The directory is shared by all runs, so each run has to overwrite the file in full.
    static QTemporaryDir dir;
    static const QString fileName = QDir(dir.path()).filePath(QStringLiteral("ConFile"));

    FuzzedDataProvider input(data, size);
    const QByteArray tns = TakeBytes(input);
    const QByteArray user = TakeBytes(input);
    const QByteArray before = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const PresetLines lines = SplitPresetText(before);
    for (const QByteArray& line : lines) {
        Require(!line.contains('\r') && !line.contains('\n'), "a line holds no line break");
        CheckSplitLine(line);
    }

    QFile file(fileName);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(before) == before.size(),
            "the fixture file is written");
    // QFile buffers writes; closing flushes them, so RecordPreset finds the complete fixture.
    file.close();
    RecordPreset(fileName, QString::fromUtf8(tns), QString::fromUtf8(user));

    const PresetLines after = ReadPresetLines(fileName);
    Require(after.size() >= lines.size() && after.mid(0, lines.size()) == lines,
            "every line that was there keeps every byte, in its place");
    // RecordPreset receives decoded text, so the expected line takes the same round trip: bytes
    // that are not valid UTF-8 come back as replacement characters.
    const QByteArray presetLine = QString::fromUtf8(tns).toUtf8() + ';' + QString::fromUtf8(user).toUtf8() + ";;";
    const PresetLines added = after.mid(lines.size());
    // A name with a line break cannot match any of lines, which hold none, and is read back as
    // several lines. Joining them undoes that; "\r\n" is replaced before a lone "\r", or it would
    // turn into two breaks.
    if (lines.contains(presetLine))
        Require(added.isEmpty(), "a recorded line is not added twice");
    else
        Require(added.join('\n') == QByteArray(presetLine).replace("\r\n", "\n").replace('\r', '\n'),
                "the one added line is the preset line");
    return 0;
}
