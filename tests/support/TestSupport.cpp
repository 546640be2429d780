/*
 * Supplies the tests with databases and with a main window they can drive. Connection values come
 * from environment variables, and a missing one ends the run with qFatal. SQL reaches SQLite
 * through its C API and the server through a Qt connection that is opened, used and dropped by
 * name. The window fixture swaps the working directory and the global form pointers for its
 * lifetime, so two of them must not overlap. The grid helpers read through the grid's model and
 * act on the live widgets.
 */
#include "support/TestSupport.h"

#include "platform/core/Application.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>

namespace TestSupport {

namespace {

// An empty value counts as unset, so the accessors below never return an empty string.
QString RequiredEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the tests through tests/support/run-tests.sh", name);
    return value;
}

} // namespace

// The file lies inside dir, whose owner must keep it alive while the path is in use. sqlite3_exec
// takes the whole text at once, so statements here need no line-end separators. The handle is
// closed before returning, so no lock or open handle is left behind.
QString CreateSqliteDatabase(const QTemporaryDir& dir, const QString& sql, const QString& fileName)
{
    const QString path = dir.filePath(fileName);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("fixture SQL failed: %s", error);
    sqlite3_close(db);
    return path;
}

// The drops make the script repeatable on a server that keeps its tables between runs. Each
// statement must end with ";" at a line end, because ExecuteStatements splits there. The last
// fmt_keys row names field 999, which has no row in fmt_fields.
QString DictionaryFixtureSql()
{
    return QStringLiteral(R"(
drop table if exists fmt_keys;
drop table if exists fmt_fields;
drop table if exists fmt_names;
drop table if exists acc_account;
drop table if exists cl_client;
create table fmt_names(t_id integer primary key, t_name varchar(30), t_comment varchar(80));
create table fmt_fields(t_id integer primary key, t_fmtid integer, t_name varchar(30), t_comment varchar(80),
                        t_type integer, t_size integer, t_offset integer);
create table fmt_keys(t_fmtid integer, t_keynum integer, t_fmtfldid integer);
insert into fmt_names values (1, 'cl_client', 'Клиенты');
insert into fmt_names values (2, 'acc_account', 'Лицевые счета');
insert into fmt_names values (3, 'deal', 'Сделки');
insert into fmt_fields values (10, 1, 't_id', 'Номер клиента', 1, 4, 0);
insert into fmt_fields values (11, 1, 't_name', 'Наименование клиента', 7, 40, 4);
insert into fmt_fields values (20, 2, 't_account', 'Номер счета', 7, 25, 0);
insert into fmt_fields values (21, 2, 't_rest', 'Остаток', 25, 8, 25);
insert into fmt_fields values (22, 2, 't_open', 'Дата открытия', 9, 4, 33);
insert into fmt_fields values (23, 2, 't_kind', 'Вид счета', 99, 2, 37);
insert into fmt_fields values (24, 2, 't_note', 'Примечание', null, 10, 39);
insert into fmt_keys values (1, 0, 10);
insert into fmt_keys values (2, 0, 20);
insert into fmt_keys values (2, 1, 22);
insert into fmt_keys values (2, 1, 999);
create table cl_client(t_id integer primary key, t_name varchar(40));
insert into cl_client values (1, 'ООО Ромашка');
insert into cl_client values (2, 'ИП Иванов');
create table acc_account(t_account varchar(25) primary key, t_rest numeric(18,2), t_open varchar(10), t_kind integer, t_note varchar(10));
insert into acc_account values ('40702810000000000001', 1500.25, '2024-01-15', 1, null);
)");
}

QString PostgresUrl() { return RequiredEnvironment("DICTVIEW_PG_URL"); }
QString PostgresUser() { return RequiredEnvironment("DICTVIEW_PG_USER"); }
QString PostgresPassword() { return RequiredEnvironment("DICTVIEW_PG_PASSWORD"); }
QString OdbcDataSource() { return RequiredEnvironment("DICTVIEW_ODBC_DSN"); }
QString OdbcDeclareDataSource()
{
    return RequiredEnvironment("DICTVIEW_ODBC_DECLARE_DSN");
}
QString OdbcSqliteDataSource() { return RequiredEnvironment("DICTVIEW_ODBC_SQLITE_DSN"); }
QString OdbcSqlitePath() { return RequiredEnvironment("DICTVIEW_ODBC_SQLITE_DB"); }

void ExecutePostgres(const QString& sql)
{
    // A fresh UUID keeps this connection apart from others that are open under their own names.
    const QString name = QUuid::createUuid().toString();
    // The returned handle is a temporary that dies at the end of this statement. Held in a
    // variable, it would still be in use when removeDatabase runs, and Qt would warn about that.
    ExecuteStatements(AddPostgresConnection(name), sql);
    QSqlDatabase::removeDatabase(name);
}

namespace {

// Blocks until the script ends, so callers go on with the server already in its new state.
// QProcess::execute gives a negative result when bash cannot start or crashes, which the
// comparison with 0 also catches.
void RunServerScript(const char* script)
{
    const QString path = QStringLiteral(DICTVIEW_TEST_SUPPORT_DIR "/") + QLatin1String(script);
    if (QProcess::execute(QStringLiteral("bash"), {path, RequiredEnvironment("DICTVIEW_PG_DIR")}) != 0)
        qFatal("%s failed", script);
}

} // namespace

void StopPostgres()
{
    RunServerScript("stop-postgres.sh");
}

void ResumePostgres()
{
    RunServerScript("resume-postgres.sh");
}

QSqlDatabase AddPostgresConnection(const QString& name)
{
    const QUrl url(PostgresUrl());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    // QUrl gives -1 when the URL has no port, which is also Qt SQL's value for the driver's
    // default.
    db.setPort(url.port());
    // The path begins with a slash: "/sample" becomes "sample".
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(PostgresUser());
    db.setPassword(PostgresPassword());
    if (!db.open())
        qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
    return db;
}

void ExecuteStatements(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    // A ";" within a line does not split, so "a; b;\nc;\n" yields "a; b" and "c". A string literal
    // must not hold a ";" at a line end.
    for (const QString& statement : sql.split(QRegularExpression(QStringLiteral(";\\s*\\n")), Qt::SkipEmptyParts)) {
        // Blank text after the last separator, such as an indent before the closing quote, would
        // otherwise run as an empty query.
        if (statement.trimmed().isEmpty())
            continue;
        if (!query.exec(statement))
            qFatal("test SQL failed: %s\n%s", qPrintable(query.lastError().text()), qPrintable(statement));
    }
}

void ExecuteSqlite(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path fails here instead of quietly creating an empty
    // database.
    QVERIFY(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    // As a writer that waits for a lock does: long enough for a page that a reader holds, far
    // short of a lock held between pages.
    sqlite3_busy_timeout(db, 1000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the check comes last because
    // QVERIFY2 returns at once on failure and would skip the close.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

bool RequireKeyring()
{
    if (qEnvironmentVariable("DICTVIEW_KEYRING") == QLatin1String("1"))
        return true;
    // QFAIL expands to a bare return, which does not compile in a function returning bool, hence
    // the direct call.
    QTest::qFail("no unlocked keyring on the session bus: run the tests through tests/support/run-tests.sh",
                 __FILE__, __LINE__);
    return false;
}

ErrorBoxCapture::ErrorBoxCapture()
{
    // The sink holds this object's address, so the capture must stay in place while it lives.
    Application::SetErrorSink([this](const QString&, const QString& text) { texts_.append(text); });
}

ErrorBoxCapture::~ErrorBoxCapture()
{
    // Resets to an empty sink, not to an earlier one, so captures must not be nested.
    Application::SetErrorSink({});
}

} // namespace TestSupport

#include "app/TMainForm.h"
#include "connection/TFSelCon.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace TestSupport {

QStringList Titles(const TDBGrid* grid)
{
    QStringList titles;
    for (int column = 0; column < grid->DataSource()->columnCount(); ++column)
        titles << grid->DataSource()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

Rows Cells(const TDBGrid* grid)
{
    Rows rows;
    for (int row = 0; row < grid->DataSource()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->DataSource()->columnCount(); ++column)
            cells << grid->DataSource()->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// Reads the whole grid for one column. The index must be within the column count, while a grid
// without rows gives an empty list.
QStringList Column(const TDBGrid* grid, int column)
{
    QStringList values;
    for (const QStringList& row : Cells(grid))
        values << row.at(column);
    return values;
}

void SelectTable(TMainForm& form, const QString& name)
{
    const QAbstractItemModel* model = form.DBGrid1->DataSource();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            form.DBGrid1->SetCurrentCell(row, 0);
            // Checks that the query followed the grid. Model rows count from 0 and RecNo from 1,
            // so row 0 must give record 1.
            QCOMPARE(form.ADOQuery1->RecNo(), row + 1);
            return;
        }
    }
    QFAIL(qPrintable("no table list row named '" + name + "'"));
}

void PressKey(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    form.activateWindow();
    form.DBGrid1->setFocus();
    // Read after setFocus, since the grid may hand the focus to its cell editor. With the focus
    // elsewhere or nowhere, the key goes to the grid itself.
    QWidget* focus = QApplication::focusWidget();
    const bool inList = focus && (focus == form.DBGrid1 || form.DBGrid1->isAncestorOf(focus));
    QTest::keyClick(inList ? focus : form.DBGrid1, key, modifiers);
}

MainWindowFixture::MainWindowFixture(const QString& dataSource, const QString& user, const QString& password)
    : previousDirectory_(QDir::currentPath())
{
    // Must precede the relative "ConFile" below, which would otherwise land in the caller's
    // directory. The initializer list has already saved the old one.
    QDir::setCurrent(workingDirectory_.path());
    QFile presets(QStringLiteral("ConFile"));
    if (!presets.open(QIODevice::WriteOnly))
        qFatal("cannot create the preset file of the test");
    presets.close();
    form_ = new TMainForm;
    MainForm = form_;
    FSelCon = new TFSelCon;
    FSelCon->tns->setEditText(dataSource);
    FSelCon->id->setText(user);
    FSelCon->pas->setText(password);
    form_->resize(1000, 700);
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_))
        qWarning("main window not exposed");
}

MainWindowFixture::~MainWindowFixture()
{
    delete FSelCon;
    FSelCon = nullptr;
    delete form_;
    MainForm = nullptr;
    // Members are destroyed after this body, so the process has left the temporary directory by
    // the time it is removed.
    QDir::setCurrent(previousDirectory_);
}

TMainForm& MainWindowFixture::Form() const
{
    return *form_;
}

void MainWindowFixture::Open()
{
    // Queued before the trigger so that it fires from the event loop running while the dialog is
    // up. If no dialog is visible by then, nothing is clicked.
    QTimer::singleShot(0, [] {
        if (FSelCon && FSelCon->isVisible())
            FSelCon->Button1->click();
    });
    form_->Open1->trigger();
    // The window takes the activation back from the dialog through queued events; a user
    // goes on only after that.
    QApplication::processEvents();
}

// The tables are loaded before the window exists. The fixture must be returned as a temporary: its
// QTemporaryDir member cannot be copied, so a named local would not compile.
MainWindowFixture PostgresDictionaryWindow()
{
    ExecutePostgres(DictionaryFixtureSql());
    return MainWindowFixture(PostgresUrl(), PostgresUser(), PostgresPassword());
}

} // namespace TestSupport
