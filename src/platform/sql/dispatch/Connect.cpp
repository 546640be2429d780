#include "platform/sql/dispatch/Connect.h"

#include "platform/sql/ConnectionAttributes.h"
#include "platform/sql/DataSources.h"
#include "platform/sql/DatabaseErrors.h"
#include "platform/sql/NativeHandles.h"
#include "platform/sql/odbc/OdbcThreadConnection.h"
#include "platform/sql/sqlite/SqliteDecode.h"
#include "platform/sql/sqlite/SqliteLockWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <clocale>
#include <sql.h>
#include <sqlext.h>

namespace Connections {

namespace {

// ODBC attribute values in braces, so a user or password cannot add attributes to the
// string that Qt's ODBC driver composes from them.
QString Braced(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

// Drivers differ on braces around a user name (psqlODBC keeps them as part of the name), so
// a name that would need them is refused rather than sent in a form that cannot log in.
QString OdbcUser(const QString& user)
{
    for (QChar c : {u';', u'{', u'}'})
        if (user.contains(c))
            throw EDatabaseError(
                QCoreApplication::translate("Sql", "Invalid user name: an ODBC user name cannot contain \"%1\"")
                    .arg(c));
    return user;
}

// Every password is braced: psqlODBC URL-decodes one that is not ("a+b" becomes "a b").
// An empty one stays empty, so Qt leaves the attribute out.
QString OdbcPassword(const QString& password)
{
    return password.isEmpty() ? password : Braced(password);
}

QByteArray ConfigureSqlite(QSqlDatabase& db, const QString& location)
{
    const QString path = DataSources::SqliteFile(location);
    const QFileInfo file(path);
    if (!file.isFile())
        throw EDatabaseError(QCoreApplication::translate("Sql", "Database file not found: %1").arg(path));
    // mode=rw: SQLite must never create a database in place of a missing one.
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    return QFile::encodeName(file.absoluteFilePath());
}

QString SslMode(const QUrl& url)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("sslmode")))
        return {};
    static const QStringList modes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    const QString mode = query.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded);
    // A misspelt mode must not quietly fall back to the default, which may go without TLS.
    if (!modes.contains(mode))
        throw EDatabaseError(
            QCoreApplication::translate("Sql", "Invalid PostgreSQL address: unknown sslmode \"%1\"").arg(mode));
    return mode;
}

void ConfigurePostgres(QSqlDatabase& db, const QString& location)
{
    const QUrl url(location);
    if (!url.isValid() || url.host().isEmpty())
        throw EDatabaseError(QCoreApplication::translate(
            "Sql", "Invalid PostgreSQL address: expected postgresql://host[:port]/database"));

    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
    // The server ends a wait for a lock itself, so the connection stays usable afterwards.
    // Floats come as the shortest text that reads back to the same double, whatever a role
    // or database set for extra_float_digits.
    const Limits& limits = CurrentLimits();
    QString options = QStringLiteral("connect_timeout=%1;options='-c lock_timeout=%2 -c extra_float_digits=3'")
                          .arg(limits.connect.count())
                          .arg(std::chrono::milliseconds(limits.lockWait).count());
    if (const QString mode = SslMode(url); !mode.isEmpty())
        options += QStringLiteral(";sslmode=") + mode;
    db.setConnectOptions(options);
}

// Drivers write the numbers they give as text with the C library's locale (psqlODBC and the
// SQLite ODBC driver write 921,25 under a Russian one), so a value read would no longer be
// the one stored, nor a value bound the one typed. Qt formats its own numbers without it.
// Set once, on the window's thread, before any connection or its thread reads it.
void KeepCNumbers()
{
    static const bool kept = [] { return std::setlocale(LC_NUMERIC, "C") != nullptr; }();
    Q_UNUSED(kept);
}

void Open(QSqlDatabase& db)
{
    const Limits& limits = CurrentLimits();
    QElapsedTimer elapsed;
    elapsed.start();
    if (db.open())
        return;
    const EDatabaseError error = DatabaseErrors::Error(db.lastError(), db);
    db.close();
    // A server that takes the connection and never answers ends with the driver's bare
    // "timeout expired": say what was waited for.
    if (elapsed.elapsed() >= std::chrono::milliseconds(limits.connect).count() * 9 / 10)
        throw EDatabaseError(
            QCoreApplication::translate("Sql", "The database did not answer within %1 s of connecting: %2")
                .arg(limits.connect.count())
                .arg(error.Message()),
            error.Code());
    throw error;
}

} // namespace

QSqlDatabase Connect(const QString& connectionName, const QString& connectionString)
{
    if (Reusable(connectionName))
        return QSqlDatabase::database(connectionName, false);
    KeepCNumbers();
    const ConnectionParameters parameters = ParseConnectionString(connectionString);
    const DataSources::Target target = DataSources::Choose(parameters.dataSource);

    static const char* drivers[] = {"QSQLITE", "QPSQL", "QODBC"};
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QLatin1String(drivers[int(target.kind)]), connectionName);
    if (!db.isValid())
        throw EDatabaseError(QCoreApplication::translate("Sql", "The %1 database driver is not installed")
                                 .arg(drivers[int(target.kind)]));

    const Limits& limits = CurrentLimits();
    QByteArray file;
    switch (target.kind) {
    case DataSources::Kind::SQLite: file = ConfigureSqlite(db, target.location); break;
    case DataSources::Kind::PostgreSQL:
        ConfigurePostgres(db, target.location);
        db.setUserName(parameters.user);
        db.setPassword(parameters.password);
        break;
    case DataSources::Kind::ODBC:
        db.setDatabaseName(target.location);
        db.setUserName(OdbcUser(parameters.user));
        db.setPassword(OdbcPassword(parameters.password));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(limits.connect.count()));
        break;
    }
    {
        std::unique_lock<std::mutex> login;
        if (target.kind == DataSources::Kind::ODBC)
            login = std::unique_lock(OdbcReads::LoginLock());
        Open(db);
    }
    switch (target.kind) {
    case DataSources::Kind::SQLite:
        RegisterSqliteDecode(NativeHandles::SqliteHandle(db));
        SqliteReads::WaitWithinCommand(NativeHandles::SqliteHandle(db));
        RememberFile(connectionName, file);
        break;
    case DataSources::Kind::ODBC:
        // Statements made on the connection take this as their default timeout.
        SQLSetConnectAttr(NativeHandles::OdbcHandle(db), SQL_ATTR_QUERY_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(limits.lockWait.count())), 0);
        break;
    case DataSources::Kind::PostgreSQL: break;
    }
    return db;
}

QSqlDatabase Reconnect(const QString& connectionName, const QString& connectionString)
{
    Disconnect(connectionName);
    return Connect(connectionName, connectionString);
}

} // namespace Connections
