#include "BigTables.h"

#include "BenchDictionary.h"
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace BigTables {

namespace {

// What the disk keeps free after a table is made, for the rest of the machine's work.
constexpr double KeepFreeBytes = 20.0 * 1024 * 1024 * 1024;
// A little more than the bytes a row of the big tables takes on disk, to refuse early.
constexpr double BytesPerRow = 120;

QString Folder()
{
    const QString named = qEnvironmentVariable("DICTVIEW_BENCH_CACHE");
    if (!named.isEmpty())
        return named;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/dictview-bench");
}

QString FileName(int rows, unsigned seed)
{
    return QStringLiteral("%1-v%2-seed%3.db")
        .arg(BenchDictionary::BigTableName(rows))
        .arg(BenchDictionary::BigVersion)
        .arg(seed);
}

} // namespace

QString Path(int rows, unsigned seed)
{
    const QString folder = Folder();
    const QString path = folder + u'/' + FileName(rows, seed);
    if (QFileInfo::exists(path))
        return path;
    QString base;
    if (rows != BenchDictionary::BigBaseRows) {
        base = Path(BenchDictionary::BigBaseRows, seed);
        if (base.isEmpty())
            return {};
    }
    QDir().mkpath(folder);
    const double available = double(QStorageInfo(folder).bytesAvailable());
    if (available - rows * BytesPerRow < KeepFreeBytes) {
        std::printf("benchmark: %s would leave less than 20 GB free on the disk of %s: not made\n",
                    qPrintable(BenchDictionary::BigTableName(rows)), qPrintable(folder));
        return {};
    }
    std::printf("Making %s in %s...\n", qPrintable(BenchDictionary::BigTableName(rows)), qPrintable(folder));
    std::fflush(stdout);
    // Made under another name and renamed when whole: a run stopped halfway leaves no table
    // that a later run would take for a whole one.
    const QString part = path + QStringLiteral(".part");
    try {
        const double made = Bench::Milliseconds([&] { BenchDictionary::GenerateBig(part, seed, rows, base); });
        if (!QFile::rename(part, path))
            throw std::runtime_error("cannot rename the made file");
        std::printf("Made %s in %.1f s: %.2f GB on disk\n", qPrintable(BenchDictionary::BigTableName(rows)),
                    made / 1000, double(QFileInfo(path).size()) / (1024.0 * 1024 * 1024));
    } catch (const std::exception& error) {
        QFile::remove(part);
        std::printf("benchmark: %s not made: %s\n", qPrintable(BenchDictionary::BigTableName(rows)), error.what());
        return {};
    }
    std::fflush(stdout);
    return path;
}

} // namespace BigTables
