#pragma once

// The configurations a scenario runs on, and a fresh database of one of them: the data source
// the window opens, and a connection of the test's own that reads it back and plays the other
// client.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace Scenario {

enum class Configuration { SqliteRollback, SqliteWal, Qpsql, Odbc, OdbcDeclare, OdbcSqlite };

// Names as the test's environment gives them (DICTVIEW_SCENARIO_CONFIG).
QStringList ConfigurationNames();
// The configuration named; fails the run for an unknown name.
Configuration ConfigurationNamed(const QString& name);

class ScenarioDatabase {
public:
    // Drops and makes the dictionary and its tables afresh.
    explicit ScenarioDatabase(Configuration configuration);
    ~ScenarioDatabase();

    // What the connection dialog is given.
    QString DataSource() const;
    QString User() const;
    QString Password() const;

    // The test's own connection, never the window's.
    QSqlDatabase Connection() const;

private:
    Configuration configuration_;
    QTemporaryDir dir_;
    QString path_; // the SQLite file, for the configurations that have one
    QString name_;
};

} // namespace Scenario
