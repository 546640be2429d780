#include "platform/DatabaseBackend.h"

#include "platform/ConnectionAttributes.h"
#include "platform/Exceptions.h"
#include "platform/SqliteDecode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace DatabaseBackend {

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite:");

Limits& LimitStorage()
{
    static Limits limits;
    return limits;
}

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
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{path, status.st_dev, status.st_ino};
}

bool StillTheOpenedFile(const QString& connectionName)
{
    const auto opened = OpenedFiles().constFind(connectionName);
    if (opened == OpenedFiles().cend())
        return true;
    const std::optional<FileIdentity> now = IdentityOf(opened->path);
    return now && now->device == opened->device && now->inode == opened->inode;
}

// An open connection that still reaches what it was opened on; any other is dropped.
bool Reusable(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return false;
    const bool open = QSqlDatabase::database(connectionName, false).isOpen();
    if (open && StillTheOpenedFile(connectionName))
        return true;
    if (open)
        Disconnect(connectionName);
    return false;
}

// Connections whose last error ended them: a connection failure (SQLSTATE class 08), or
// PostgreSQL's session ended by a shutdown (57P01, 57P02), which psqlODBC passes on without
// the connection-dead attribute saying so.
QSet<QString>& FailedConnections()
{
    static QSet<QString> failed;
    return failed;
}

void NoteConnectionFailure(const QString& codes, const QSqlDatabase& db)
{
    for (const QString& code : codes.split(u' ', Qt::SkipEmptyParts))
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02"))
            FailedConnections().insert(db.connectionName());
}

template <class Handle>
Handle DriverHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<const Handle*>(handle.constData()) : Handle{};
}

QString LockWaitText(const QString& driverText)
{
    return QStringLiteral("Gave up after waiting %1 s for data that another session holds locked: %2")
        .arg(LimitStorage().lockWait.count()).arg(driverText);
}

bool IsSqliteLockCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// The SQLSTATE or code a driver gives when a lock wait, or a statement that waited, hit
// its limit.
bool IsLockWaitLimit(const QString& code, const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL"))
        return code == QLatin1String("55P03");
    if (driver == QLatin1String("QSQLITE"))
        return !code.isEmpty() && IsSqliteLockCode(code.toInt());
    return code.contains(QLatin1String("HYT00")) || code.contains(QLatin1String("57014"))
        || code.contains(QLatin1String("55P03"));
}

// Some drivers give no text at all (a connection gone under a transaction): the box must
// still say something.
QString TextOfSilentError(const QSqlDatabase& db)
{
    if (Dropped(db))
        return QStringLiteral("The connection to the database was lost");
    return QStringLiteral("The database reported an error but gave no message");
}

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
            throw EDatabaseError(QStringLiteral("Invalid user name: an ODBC user name cannot contain \"%1\"").arg(c));
    return user;
}

// Every password is braced: psqlODBC URL-decodes one that is not ("a+b" becomes "a b").
// An empty one stays empty, so Qt leaves the attribute out.
QString OdbcPassword(const QString& password)
{
    return password.isEmpty() ? password : Braced(password);
}

// The password as typed, which is what a driver's error text would echo.
QString PlainPassword(const QSqlDatabase& db)
{
    QString password = db.password();
    if (db.driverName() == QLatin1String("QODBC") && password.startsWith(u'{')) {
        password = password.mid(1, password.size() - 2);
        password.replace(QStringLiteral("}}"), QStringLiteral("}"));
    }
    return password;
}

QByteArray ConfigureSqlite(QSqlDatabase& db, const QString& location)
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
    const auto busy = std::chrono::milliseconds(LimitStorage().lockWait).count();
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busy));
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
        throw EDatabaseError(QStringLiteral("Invalid PostgreSQL address: unknown sslmode \"%1\"").arg(mode));
    return mode;
}

void ConfigurePostgres(QSqlDatabase& db, const QString& location)
{
    const QUrl url(location);
    if (!url.isValid() || url.host().isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid PostgreSQL address: expected postgresql://host[:port]/database"));

    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
    // The server ends a wait for a lock itself, so the connection stays usable afterwards.
    const Limits& limits = LimitStorage();
    QString options = QStringLiteral("connect_timeout=%1;options='-c lock_timeout=%2'")
                          .arg(limits.connect.count())
                          .arg(std::chrono::milliseconds(limits.lockWait).count());
    if (const QString mode = SslMode(url); !mode.isEmpty())
        options += QStringLiteral(";sslmode=") + mode;
    db.setConnectOptions(options);
}

} // namespace

Target Choose(const QString& dataSource)
{
    if (IsSqlitePath(dataSource))
        return {Kind::SQLite, dataSource};
    if (IsPostgresUrl(dataSource)) {
        // A password in the address would end up in the preset file and the keyring's key.
        if (dataSource.section(u'/', 2, 2).contains(u'@'))
            throw EDatabaseError(QStringLiteral("Invalid PostgreSQL address: it must not hold a user or password; "
                                                "type the user and password into the dialog"));
        return {Kind::PostgreSQL, dataSource};
    }
    for (QChar c : {u'=', u';', u'{', u'}'})
        if (dataSource.contains(c))
            throw EDatabaseError(QStringLiteral("Invalid data source name: an ODBC data source name cannot contain \"%1\"").arg(c));
    // Qt's ODBC driver would take a name holding ".dsn" as a file DSN, which can name a driver library.
    if (dataSource.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Invalid data source name: file data sources are not supported"));
    return {Kind::ODBC, dataSource};
}

namespace {

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsBlankOrEdge(const QString& text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool IsPlainWord(const QString& password)
{
    return std::all_of(password.begin(), password.end(), [](QChar c) { return c.isLetter(); });
}

// Where the password's first (last) character is part of a word, the text before (after) it
// must not be, so "a" is not masked inside "password" while "-x" still is inside "a-x". A
// password of letters alone between blanks reads as a word of the message ("connection to
// server at"): drivers echo a secret quoted or after "=", where it is still masked.
bool StandsAlone(const QString& text, qsizetype at, const QString& password)
{
    const qsizetype end = at + password.size();
    const bool startOk = at == 0 || !IsWordCharacter(password.front()) || !IsWordCharacter(text[at - 1]);
    const bool endOk = end == text.size() || !IsWordCharacter(password.back()) || !IsWordCharacter(text[end]);
    const bool word = IsPlainWord(password) && IsBlankOrEdge(text, at - 1) && IsBlankOrEdge(text, end);
    return startOk && endOk && !word;
}

} // namespace

QString MaskPassword(const QString& text, const QString& password)
{
    if (password.isEmpty())
        return text;
    const QString mask = QStringLiteral("***");
    QString masked;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, at + 1)) {
        if (at < from || !StandsAlone(text, at, password))
            continue;
        masked.append(QStringView(text).mid(from, at - from)).append(mask);
        from = at + password.size();
    }
    return masked.append(QStringView(text).mid(from));
}

QString ErrorText(const QSqlError& error, const QSqlDatabase& db)
{
    const QString text = error.databaseText().trimmed();
    return ErrorText(text.isEmpty() ? error.driverText() : text, error.nativeErrorCode(), db);
}

QString ErrorText(const QString& text, const QString& code, const QSqlDatabase& db)
{
    NoteConnectionFailure(code, db);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return TextOfSilentError(db);
    const QString masked = MaskPassword(trimmed, PlainPassword(db));
    return IsLockWaitLimit(code, db) ? LockWaitText(masked) : masked;
}

namespace {

QString OdbcInfo(const QSqlDatabase& db, SQLUSMALLINT item)
{
    SQLWCHAR text[256] = {};
    SQLSMALLINT bytes = 0;
    SQLGetInfoW(OdbcHandle(db), item, text, sizeof text, &bytes);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                              std::min<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(text)) - 1));
}

} // namespace

Folding UnquotedNameFolding(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL"))
        return Folding::Lower;
    if (driver != QLatin1String("QODBC"))
        return Folding::IgnoreCase;
    // Only the driver knows what its database does: Oracle folds to upper case, PostgreSQL
    // to lower case.
    SQLUSMALLINT identifierCase = 0;
    SQLGetInfoW(OdbcHandle(db), SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr);
    switch (identifierCase) {
    case SQL_IC_UPPER: return Folding::Upper;
    case SQL_IC_LOWER: return Folding::Lower;
    case SQL_IC_SENSITIVE: return Folding::Exact;
    default: return Folding::IgnoreCase;
    }
}

bool SupportsReturning(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver != QLatin1String("QODBC"))
        return true;
    // The SQLite ODBC driver runs "returning" but hands back no rows.
    return OdbcInfo(db, SQL_DBMS_NAME).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

QString InsertedRowCondition(const QSqlDatabase& db)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE")
        || (db.driverName() == QLatin1String("QODBC")
            && OdbcInfo(db, SQL_DBMS_NAME).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0);
    return sqlite ? QStringLiteral("rowid = last_insert_rowid()") : QString();
}

QString SqliteErrorText(sqlite3* handle)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    return IsSqliteLockCode(sqlite3_errcode(handle)) ? LockWaitText(text) : text;
}

void SetLimits(const Limits& limits)
{
    LimitStorage() = limits;
}

const Limits& CurrentLimits()
{
    return LimitStorage();
}

void Disconnect(const QString& connectionName)
{
    OpenedFiles().remove(connectionName);
    FailedConnections().remove(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

bool Dropped(const QSqlDatabase& db)
{
    // Qt's PostgreSQL driver marks a connection that it found broken as closed.
    if (!db.isOpen())
        return db.isValid();
    if (FailedConnections().contains(db.connectionName()))
        return true;
    const QString driver = db.driverName();
    if (driver == QLatin1String("QPSQL")) {
        const PGconn* connection = PostgresHandle(db);
        return connection && PQstatus(connection) == CONNECTION_BAD;
    }
    if (driver == QLatin1String("QODBC")) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        const SQLRETURN r = SQLGetConnectAttr(OdbcHandle(db), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
    }
    return !StillTheOpenedFile(db.connectionName());
}

QSqlDatabase Connect(const QString& connectionName, const QString& connectionString)
{
    if (Reusable(connectionName))
        return QSqlDatabase::database(connectionName, false);
    const ConnectionParameters parameters = ParseConnectionString(connectionString);
    const Target target = Choose(parameters.dataSource);

    static const char* drivers[] = {"QSQLITE", "QPSQL", "QODBC"};
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QLatin1String(drivers[int(target.kind)]), connectionName);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("The %1 database driver is not installed").arg(drivers[int(target.kind)]));

    const Limits& limits = LimitStorage();
    QByteArray file;
    switch (target.kind) {
    case Kind::SQLite:
        file = ConfigureSqlite(db, target.location);
        break;
    case Kind::PostgreSQL:
        ConfigurePostgres(db, target.location);
        db.setUserName(parameters.user);
        db.setPassword(parameters.password);
        break;
    case Kind::ODBC:
        db.setDatabaseName(target.location);
        db.setUserName(OdbcUser(parameters.user));
        db.setPassword(OdbcPassword(parameters.password));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(limits.connect.count()));
        break;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    if (!db.open()) {
        QString text = ErrorText(db.lastError(), db);
        db.close();
        // A server that takes the connection and never answers ends with the driver's bare
        // "timeout expired": say what was waited for.
        if (elapsed.elapsed() >= std::chrono::milliseconds(limits.connect).count() * 9 / 10)
            text = QStringLiteral("The database did not answer within %1 s of connecting: %2")
                       .arg(limits.connect.count()).arg(text);
        throw EDatabaseError(text);
    }
    switch (target.kind) {
    case Kind::SQLite:
        RegisterSqliteDecode(SqliteHandle(db));
        if (const auto identity = IdentityOf(file))
            OpenedFiles().insert(connectionName, *identity);
        break;
    case Kind::ODBC:
        // Statements made on the connection take this as their default timeout.
        SQLSetConnectAttr(OdbcHandle(db), SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(limits.lockWait.count())), 0);
        break;
    case Kind::PostgreSQL:
        break;
    }
    return db;
}

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    return DriverHandle<sqlite3*>(db);
}

pg_conn* PostgresHandle(const QSqlDatabase& db)
{
    return DriverHandle<PGconn*>(db);
}

void* OdbcHandle(const QSqlDatabase& db)
{
    return DriverHandle<SQLHDBC>(db);
}

} // namespace DatabaseBackend
