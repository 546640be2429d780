/*
 * Prepares a database for one configuration and keeps a named Qt connection to it. The constructor
 * registers that connection, on a SQLite file or on Postgres, and then runs the creation
 * statements through it. The data source, user and password follow the same configuration, for a
 * client that connects by itself. The destructor closes the connection and removes its name.
 */
#include "ScenarioDatabase.h"

#include "ScenarioTables.h"
#include "support/TestSupport.h"

#include <QSqlError>
#include <QUuid>

namespace Scenario {

namespace {

// Must keep the order of the Configuration enum, because ConfigurationNamed casts the index:
// "qpsql" is at 2, which is Configuration::Qpsql.
const QStringList Names = {"sqlite-rollback", "sqlite-wal", "qpsql", "odbc", "odbc-declare", "odbc-sqlite"};

// OdbcSqlite belongs here as well: its data source is an ODBC one, but the test's own connection
// opens the file directly.
bool OnSqlite(Configuration configuration)
{
    return configuration == Configuration::SqliteRollback || configuration == Configuration::SqliteWal
        || configuration == Configuration::OdbcSqlite;
}

} // namespace

QStringList ConfigurationNames()
{
    return Names;
}

Configuration ConfigurationNamed(const QString& name)
{
    const qsizetype index = Names.indexOf(name);
    if (index < 0)
        qFatal("unknown scenario configuration '%s'; one of: %s", qPrintable(name), qPrintable(Names.join(", ")));
    return Configuration(index);
}

// Qt keeps connections by name, so a fresh UUID stops two of these objects from replacing each
// other's connection.
ScenarioDatabase::ScenarioDatabase(Configuration configuration)
    : configuration_(configuration), name_(QUuid::createUuid().toString())
{
    if (OnSqlite(configuration)) {
        path_ = configuration == Configuration::OdbcSqlite
            ? TestSupport::OdbcSqlitePath()
            : TestSupport::CreateSqliteDatabase(dir_, configuration == Configuration::SqliteWal
                    ? QStringLiteral("pragma journal_mode=wal;")
                    : QStringLiteral("pragma journal_mode=delete;"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path_);
        // Waits up to 5 seconds for a lock that another connection holds, instead of failing at
        // once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(path_), qPrintable(db.lastError().text()));
    } else {
        TestSupport::AddPostgresConnection(name_);
    }
    TestSupport::ExecuteStatements(Connection(), CreationSql());
}

ScenarioDatabase::~ScenarioDatabase()
{
    // The false keeps a closed connection from being opened again. The handle is a temporary that
    // is gone before removeDatabase, which warns about connections still in use. All this runs
    // before dir_ deletes its folder.
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

QString ScenarioDatabase::DataSource() const
{
    switch (configuration_) {
    case Configuration::SqliteRollback:
    case Configuration::SqliteWal: return path_;
    case Configuration::Qpsql: return TestSupport::PostgresUrl();
    case Configuration::Odbc: return TestSupport::OdbcDataSource();
    case Configuration::OdbcDeclare: return qEnvironmentVariable("DICTVIEW_ODBC_DECLARE_DSN");
    case Configuration::OdbcSqlite: return TestSupport::OdbcSqliteDataSource();
    }
    return {};
}

QString ScenarioDatabase::User() const
{
    return OnSqlite(configuration_) ? QString() : TestSupport::PostgresUser();
}

QString ScenarioDatabase::Password() const
{
    return OnSqlite(configuration_) ? QString() : TestSupport::PostgresPassword();
}

// Gives a handle to the shared connection; copies should be gone before this object is destroyed.
QSqlDatabase ScenarioDatabase::Connection() const
{
    return QSqlDatabase::database(name_);
}

} // namespace Scenario
