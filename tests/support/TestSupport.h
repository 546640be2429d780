#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What the tests share: fixture databases, the servers that tests/support/run-tests.sh
// started, and the error box's sink.
namespace TestSupport {

// A SQLite file in dir, loaded from SQL text; returns its path.
QString CreateSqliteDatabase(const QTemporaryDir& dir, const QString& sql, const QString& fileName = "fixture.db");

// The dictionary's three tables and a few formats, as SQL text for SQLite and PostgreSQL.
QString DictionaryFixtureSql();

// The PostgreSQL server and ODBC data source of the test run; fails the test when absent.
QString PostgresUrl();
QString PostgresUser();
QString PostgresPassword();
QString OdbcDataSource();
// The same database through psqlODBC with UseDeclareFetch=1.
QString OdbcDeclareDataSource();
// The data source through the SQLite ODBC driver, and the file it opens.
QString OdbcSqliteDataSource();
QString OdbcSqlitePath();
// Stops the test server (every connection to it drops) and starts it again on its port.
void StopPostgres();
void ResumePostgres();
// Runs SQL statements (separated by ";" at line ends) on the test server as the test user.
void ExecutePostgres(const QString& sql);
// A connection of the given name to the test server as the test user, open; the caller
// removes it.
QSqlDatabase AddPostgresConnection(const QString& name);
// Runs SQL statements separated by ";" at line ends; a failing one ends the test run.
void ExecuteStatements(const QSqlDatabase& db, const QString& sql);

// Changes a fixture database behind the back of an open window, waiting up to a second for a
// lock that another connection holds.
void ExecuteSqlite(const QString& path, const QString& sql);

// Fails the test unless tests/support/run-tests.sh found an unlocked keyring on the session
// bus; the caller returns on false.
bool RequireKeyring();

// Collects what the error box would have shown, for as long as it lives.
class ErrorBoxCapture {
public:
    ErrorBoxCapture();
    ~ErrorBoxCapture();
    const QStringList& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

private:
    QStringList texts_;
};

} // namespace TestSupport

class TDBGrid;
class TMainForm;

namespace TestSupport {

using Rows = QList<QStringList>;

// What a grid shows: its column titles, every cell as text, or one column of those.
QStringList Titles(const TDBGrid* grid);
Rows Cells(const TDBGrid* grid);
QStringList Column(const TDBGrid* grid, int column);

// Makes the row whose first column shows name the table list's current row, as a click would.
void SelectTable(TMainForm& form, const QString& name);

// A key pressed in the table list: the grid, or its cell editor when one has the focus.
void PressKey(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The real main window and connection dialog, as start-up creates them, with the dialog's
// boxes holding the given connection values; shown offscreen. It runs in a working directory
// of its own that holds an empty preset file, which the Open command needs.
class MainWindowFixture {
public:
    MainWindowFixture(const QString& dataSource, const QString& user = {}, const QString& password = {});
    ~MainWindowFixture();
    TMainForm& Form() const;

    // The Open command as the menu runs it, accepting the connection dialog as it stands.
    void Open();

private:
    QTemporaryDir workingDirectory_;
    QString previousDirectory_;
    TMainForm* form_;
};

// The main window over the test server, whose dictionary is loaded afresh from
// DictionaryFixtureSql().
MainWindowFixture PostgresDictionaryWindow();

} // namespace TestSupport
