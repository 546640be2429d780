#include "connection/PresetFile.h"

#include "connection/CredentialStore.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray LineBreak = QByteArrayLiteral("\r\n");

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool EndsWithLineBreak(const QByteArray& text)
{
    return !text.isEmpty() && IsLineBreak(text.back());
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1").arg(fileName));
    return file.readAll();
}

// The new content goes to a temporary file that replaces the old one only once every byte
// is on disk, so a failed write leaves the file as it was.
void ReplaceWholeFile(const QString& fileName, const QByteArray& content)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file %1").arg(fileName));
    if (file.write(content) != content.size() || !file.commit())
        throw Exception(QStringLiteral("Stream write error"));
}

QByteArray WithPresetLine(const QByteArray& text, const QByteArray& presetLine)
{
    const PresetLines lines = SplitPresetText(text);
    QByteArray content = lines.join(LineBreak);
    if (EndsWithLineBreak(text))
        content += LineBreak;
    if (lines.contains(presetLine))
        return content;
    // A file that ended without a line break still does.
    if (content.isEmpty() || EndsWithLineBreak(content))
        return content + presetLine + LineBreak;
    return content + LineBreak + presetLine;
}

} // namespace

PresetLines SplitPresetText(const QByteArray& text)
{
    PresetLines lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i]))
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

PresetLines ReadPresetLines(const QString& fileName)
{
    return SplitPresetText(ReadWholeFile(fileName));
}

PresetFields SplitPresetLine(const QByteArray& line)
{
    PresetFields fields;
    std::optional<QByteArray>* const targets[] = {&fields.tns, &fields.user, &fields.password};
    int found = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size() && found < 3; ++i) {
        if (line[i] != ';')
            continue;
        *targets[found++] = line.mid(start, i - start);
        start = i + 1;
    }
    return fields;
}

void RecordPreset(const QString& fileName, const QString& ConTns, const QString& ConUser, const QString& ConPas)
{
    const QByteArray text = ReadWholeFile(fileName);
    const QByteArray presetLine = ConTns.toUtf8() + ';' + ConUser.toUtf8() + ";;";
    // Opening a recorded connection again leaves the file alone: nothing to write, no disk flush.
    const QByteArray content = WithPresetLine(text, presetLine);
    if (content != text)
        ReplaceWholeFile(fileName, content);
    StorePassword(ConTns, ConUser, ConPas);
}
