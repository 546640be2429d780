/*
 * Sorts a data source into SQLite, PostgreSQL or ODBC by its spelling alone, without touching a
 * file or a server. SQLite forms are tried first, then PostgreSQL addresses, and whatever remains
 * is an ODBC name once the refusals have let it through. The location keeps the text as given, so
 * a SQLite one still has to pass through SqliteFile before it is a path.
 */
#include "platform/sql/DataSources.h"

#include "platform/core/Exceptions.h"

#include <QCoreApplication>

namespace DataSources {

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite:");

bool IsSqlitePath(const QString& dataSource)
{
    if (dataSource.startsWith(SqlitePrefix, Qt::CaseInsensitive))
        return true;
    // A file with any other ending is recognised only by the "sqlite:" prefix.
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

} // namespace

Target Choose(const QString& dataSource)
{
    if (IsSqlitePath(dataSource))
        return {Kind::SQLite, dataSource};
    if (IsPostgresUrl(dataSource)) {
        // A password in the address would end up in the preset file and the keyring's key.
        if (dataSource.section(u'/', 2, 2).contains(u'@'))
            throw EDatabaseError(QCoreApplication::translate("Sql",
                "Invalid PostgreSQL address: it must not hold a user or password; "
                "type the user and password into the dialog"));
        return {Kind::PostgreSQL, dataSource};
    }
    // These characters are syntax in an ODBC connection string, where a name holding one could end
    // early or add an attribute.
    for (QChar c : {u'=', u';', u'{', u'}'})
        if (dataSource.contains(c))
            throw EDatabaseError(QCoreApplication::translate(
                "Sql", "Invalid data source name: an ODBC data source name cannot contain \"%1\"")
                                     .arg(c));
    // Qt's ODBC driver would take a name holding ".dsn" as a file DSN, which can name a driver library.
    if (dataSource.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw EDatabaseError(
            QCoreApplication::translate("Sql", "Invalid data source name: file data sources are not supported"));
    return {Kind::ODBC, dataSource};
}

QString SqliteFile(const QString& location)
{
    return location.startsWith(SqlitePrefix, Qt::CaseInsensitive) ? location.mid(SqlitePrefix.size()) : location;
}

} // namespace DataSources
