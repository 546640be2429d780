#include "connection/PresetFile.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct FileContent {
    QByteArray bytes;
    uid_t owner;
    gid_t group;
    mode_t mode;
};

// Only a regular file is read: a FIFO would block the window until some writer came, and a
// device or a directory is no preset file. The type is checked on the opened descriptor, so
// the path cannot be swapped between the check and the read; O_NONBLOCK keeps the open of a
// FIFO itself from waiting.
FileContent ReadWholeFile(const QString& fileName)
{
    const auto cannotOpen = [&fileName] { return Exception(QStringLiteral("Cannot open file %1").arg(fileName)); };
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpen();
    struct stat status {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw cannotOpen();
    }
    return {file.readAll(), status.st_uid, status.st_gid, mode_t(status.st_mode & 07777)};
}

// The new content goes to a temporary file that replaces the old one only once every byte
// is on disk, so a failed write leaves the file as it was. The new file takes the old one's
// owner, group and mode first: replacing a file must not hand it to whoever ran the program.
void ReplaceWholeFile(const QString& fileName, const FileContent& old, const QByteArray& content)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || ::fchown(file.handle(), old.owner, old.group) != 0
        || ::fchmod(file.handle(), old.mode) != 0)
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
    return SplitPresetText(ReadWholeFile(fileName).bytes);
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

void RecordPreset(const QString& fileName, const QString& ConTns, const QString& ConUser)
{
    const FileContent old = ReadWholeFile(fileName);
    const QByteArray& text = old.bytes;
    const QByteArray presetLine = ConTns.toUtf8() + ';' + ConUser.toUtf8() + ";;";
    // Opening a recorded connection again leaves the file alone: nothing to write, no disk flush.
    const QByteArray content = WithPresetLine(text, presetLine);
    if (content != text)
        ReplaceWholeFile(fileName, old, content);
}
