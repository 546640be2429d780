#include "platform/DatabaseBackend.h"

#include "platform/ConnectionAttributes.h"
#include "platform/Exceptions.h"
#include "platform/SqliteDecode.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <sqlite3.h>

namespace DatabaseBackend {

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite:");

bool IsSqlitePath(const QString& dataSource)
{
    if (dataSource.startsWith(SqlitePrefix, Qt::CaseInsensitive))
        return true;
    for (const char* suffix : {".db", ".sqlite", ".sqlite3"})
        if (dataSource.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool IsPostgresUrl(const QString& dataSource)
{
    return dataSource.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || dataSource.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// ODBC attribute values in braces, so a user or password cannot add attributes to the
// string that Qt's ODBC driver composes from them.
QString OdbcValue(const QString& value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && !value.contains(u'=') && value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

void ConfigureSqlite(QSqlDatabase& db, const QString& location)
{
    const QString path = location.startsWith(SqlitePrefix, Qt::CaseInsensitive)
        ? location.mid(SqlitePrefix.size()) : location;
    const QFileInfo file(path);
    if (!file.isFile())
        throw EDatabaseError(QStringLiteral("Database file not found: %1").arg(path));
    // mode=rw: SQLite must never create a database in place of a missing one.
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
}

void ConfigurePostgres(QSqlDatabase& db, const QString& location)
{
    const QUrl url(location);
    if (!url.isValid() || url.host().isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid PostgreSQL address: expected postgresql://host[:port]/database"));
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    QString options = QStringLiteral("connect_timeout=10");
    const QString sslmode = QUrlQuery(url).queryItemValue(QStringLiteral("sslmode"));
    static const QStringList modes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    if (modes.contains(sslmode))
        options += QStringLiteral(";sslmode=") + sslmode;
    db.setConnectOptions(options);
}

QString Attribute(const QList<ConnectionAttributes::Attribute>& attributes, const char* name)
{
    return ConnectionAttributes::Value(attributes, QLatin1String(name)).value_or(QString());
}

} // namespace

Target Choose(const QString& dataSource)
{
    if (IsSqlitePath(dataSource))
        return {Kind::SQLite, dataSource};
    if (IsPostgresUrl(dataSource))
        return {Kind::PostgreSQL, dataSource};
    for (QChar c : {u'=', u';', u'{', u'}'})
        if (dataSource.contains(c))
            throw EDatabaseError(QStringLiteral("Invalid data source name: an ODBC data source name cannot contain \"%1\"").arg(c));
    // Qt's ODBC driver would take a name holding ".dsn" as a file DSN, which can name a driver library.
    if (dataSource.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Invalid data source name: file data sources are not supported"));
    return {Kind::ODBC, dataSource};
}

QString ErrorText(const QSqlError& error, const QString& password)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

QSqlDatabase Connect(const QString& connectionName, const QString& connectionString)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    const auto attributes = ConnectionAttributes::Parse(connectionString);
    const QString password = Attribute(attributes, "Password");
    const QString user = Attribute(attributes, "User ID");
    const Target target = Choose(Attribute(attributes, "Data Source"));

    static const char* drivers[] = {"QSQLITE", "QPSQL", "QODBC"};
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QLatin1String(drivers[int(target.kind)]), connectionName);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("The %1 database driver is not installed").arg(drivers[int(target.kind)]));

    switch (target.kind) {
    case Kind::SQLite:
        ConfigureSqlite(db, target.location);
        break;
    case Kind::PostgreSQL:
        ConfigurePostgres(db, target.location);
        db.setUserName(user);
        db.setPassword(password);
        break;
    case Kind::ODBC:
        db.setDatabaseName(target.location);
        db.setUserName(OdbcValue(user));
        db.setPassword(OdbcValue(password));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
        break;
    }
    if (!db.open()) {
        const QString text = ErrorText(db.lastError(), password);
        db.close();
        throw EDatabaseError(text);
    }
    if (target.kind == Kind::SQLite)
        RegisterSqliteDecode(*static_cast<sqlite3**>(db.driver()->handle().data()));
    return db;
}

} // namespace DatabaseBackend
