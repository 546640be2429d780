/*
 * Keeps notes by connection name beside Qt's own registry: which file a SQLite connection opened,
 * and what to run before one closes. Reusable checks Qt's open flag and the noted file, and sends
 * a stale connection through Disconnect, which clears both notes. Dropped and Ended judge from the
 * driver's state or the error codes whether a connection is gone. Limits and notes are shared by
 * the whole process, while the command deadline belongs to one thread.
 */
#include "platform/sql/Connections.h"

#include "platform/core/Application.h"
#include "platform/sql/NativeHandles.h"

#include <QHash>
#include <libpq-fe.h>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

namespace Connections {

namespace {

Limits& LimitStorage()
{
    static Limits limits;
    return limits;
}

// The deadline of the running command's waits, on the thread that runs commands.
struct CommandDeadline {
    unsigned long long command = 0;
    std::chrono::steady_clock::time_point until;
};

thread_local CommandDeadline commandDeadline;

// Which file a SQLite connection opened: a file put in its place (a restore, a sync tool)
// has another inode, and SQLite would go on reading the old one through its open handle.
struct FileIdentity {
    QByteArray path;
    dev_t device;
    ino_t inode;
};

QHash<QString, FileIdentity>& OpenedFiles()
{
    static QHash<QString, FileIdentity> files;
    return files;
}

std::optional<FileIdentity> IdentityOf(const QByteArray& path)
{
    struct stat status { };
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity {path, status.st_dev, status.st_ino};
}

bool StillTheOpenedFile(const QString& connectionName)
{
    const auto opened = OpenedFiles().constFind(connectionName);
    // A connection with no noted file counts as unchanged, which lets server connections pass
    // Reusable.
    if (opened == OpenedFiles().cend())
        return true;
    const std::optional<FileIdentity> now = IdentityOf(opened->path);
    // A file that is gone has no identity and so fails too. Inode numbers are unique only within
    // one device, hence both are compared.
    return now && now->device == opened->device && now->inode == opened->inode;
}

bool EndsConnection(const QString& code)
{
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02");
}

QHash<QString, std::function<void()>>& Releases()
{
    static QHash<QString, std::function<void()>> releases;
    return releases;
}

} // namespace

void SetLimits(const Limits& limits)
{
    LimitStorage() = limits;
}

const Limits& CurrentLimits()
{
    return LimitStorage();
}

std::chrono::steady_clock::time_point LockWaitDeadline()
{
    const auto now = std::chrono::steady_clock::now();
    const unsigned long long command = Application::RunningCommand();
    if (command == 0)
        return now + CurrentLimits().lockWait;
    // Only a new command number sets a new deadline. With a limit of 5 s, a second wait that
    // begins 3 s after the first has 2 s left.
    if (commandDeadline.command != command)
        commandDeadline = {command, now + CurrentLimits().lockWait};
    return commandDeadline.until;
}

void RememberFile(const QString& connectionName, const QByteArray& path)
{
    // When the file cannot be examined nothing is noted, and an earlier note under this name
    // stays.
    if (const auto identity = IdentityOf(path))
        OpenedFiles().insert(connectionName, *identity);
}

bool Reusable(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return false;
    // Passing false keeps Qt from opening the connection merely because it is looked up.
    const bool open = QSqlDatabase::database(connectionName, false).isOpen();
    if (open && StillTheOpenedFile(connectionName))
        return true;
    if (open)
        Disconnect(connectionName);
    return false;
}

void BeforeClose(const QString& connectionName, std::function<void()> release)
{
    Releases().insert(connectionName, std::move(release));
}

void Disconnect(const QString& connectionName)
{
    OpenedFiles().remove(connectionName);
    // take removes the callback before it runs, so it runs once at most, even if it leads back
    // here.
    if (const std::function<void()> release = Releases().take(connectionName))
        release();
    if (!QSqlDatabase::contains(connectionName))
        return;
    // The handle is a temporary that ends with this statement; one still alive at removeDatabase
    // would make Qt warn that the connection is in use.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

bool Dropped(const QSqlDatabase& db)
{
    // Qt's PostgreSQL driver marks a connection that it found broken as closed.
    if (!db.isOpen())
        return db.isValid();
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL")) {
        const PGconn* connection = NativeHandles::PostgresHandle(db);
        return connection && PQstatus(connection) == CONNECTION_BAD;
    }
    if (driver == QLatin1String("QODBC")) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        const SQLRETURN r =
            SQLGetConnectAttr(NativeHandles::OdbcHandle(db), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        // A driver that cannot answer counts as still connected.
        return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
    }
    // For the other drivers, a noted file that was replaced or removed counts as a drop.
    return !StillTheOpenedFile(db.connectionName());
}

bool Ended(const QSqlDatabase& db, const QString& codes)
{
    const QStringList each = codes.split(u' ', Qt::SkipEmptyParts);
    // The codes are tried first, so the driver is asked only when none of them settles it.
    return std::any_of(each.begin(), each.end(), EndsConnection) || Dropped(db);
}

} // namespace Connections
