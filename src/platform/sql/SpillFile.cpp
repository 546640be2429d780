#include "platform/sql/SpillFile.h"

#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(int error)
{
    throw EDatabaseError(QCoreApplication::translate(
        "Sql", "The rows that do not fit in memory cannot be written to the temporary file: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(error))));
}

// The cache folder, not the temporary one, which is often memory itself (tmpfs); the
// temporary folder where the cache folder cannot be made.
QString DefaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache))
        return cache;
    return QDir::tempPath();
}

int OpenUnlinked(const QByteArray& folder)
{
#ifdef O_TMPFILE
    const int fd = open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Some file systems cannot make a file without a name; those get one removed at once.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
#endif
    QByteArray name = folder + "/dictview-rows-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.constData());
    return named;
}

} // namespace

SpillFile::~SpillFile()
{
    if (fd_ >= 0)
        close(fd_);
}

void SpillFile::Open()
{
    // A file-size limit (ulimit -f) must end the load as a full disk does, with the rows read
    // kept: by default the kernel ends the whole process with SIGXFSZ at the write past it.
    // Ignored, the write fails with EFBIG instead. Here, and not where the window starts,
    // because every spill file is made here, the tests' as well as the program's.
    std::signal(SIGXFSZ, SIG_IGN);
    const QString folder = folder_.isEmpty() ? DefaultFolder() : folder_;
    fd_ = OpenUnlinked(QFile::encodeName(folder));
    if (fd_ < 0)
        Fail(errno);
}

std::uint64_t SpillFile::Reserve(size_t bytes)
{
    if (fd_ < 0)
        Open();
    static const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
    const std::uint64_t offset = (end_ + page - 1) / page * page;
    end_ = offset + bytes;
    return offset;
}

void SpillFile::Write(std::uint64_t offset, const char* data, size_t bytes)
{
    while (bytes > 0) {
        const ssize_t written = pwrite(fd_, data, bytes, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(written < 0 ? errno : ENOSPC);
        data += written;
        offset += std::uint64_t(written);
        bytes -= size_t(written);
    }
}

// Mapped with all its pages at once: a chunk is mapped to be read through (a screenful of
// rows, a search's walk), which page by page would fault once each 4 KB.
char* SpillFile::Map(std::uint64_t offset, size_t bytes)
{
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, off_t(offset));
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(at);
}

void SpillFile::Unmap(char* at, size_t bytes)
{
    munmap(at, bytes);
}

// A file that cannot be cut keeps its space until the program ends; its bytes are written
// over from the start all the same.
void SpillFile::Clear()
{
    if (fd_ >= 0 && end_ > 0)
        (void)ftruncate(fd_, 0);
    end_ = 0;
}
