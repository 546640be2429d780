#pragma once

// A grid over one query in a window of its own, driven with keys and clicks as a user does,
// and the database behind it read back through a connection of its own.

#include "connection/ConnectionString.h"
#include "platform/dataset/TADOQuery.h"
#include "platform/widgets/TDBGrid.h"
#include "platform/widgets/TDataSource.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

namespace EditingTest {

using TestSupport::Rows;

// ODBC is psqlODBC on the test server, OdbcDeclare the same with every query it can read
// through a cursor (UseDeclareFetch=1); OdbcSqlite the SQLite ODBC driver on a file.
enum class Backend { SQLite, QPSQL, ODBC, OdbcDeclare, OdbcSqlite };

inline const char* BackendName(Backend backend)
{
    switch (backend) {
    case Backend::SQLite: return "sqlite";
    case Backend::QPSQL: return "qpsql";
    case Backend::ODBC: return "odbc";
    case Backend::OdbcDeclare: return "odbc-declare";
    case Backend::OdbcSqlite: return "odbc-sqlite";
    }
    return "";
}

// The test database of one backend; SQL text and read-backs go through a plain Qt SQL
// connection of the test's own (for ODBC, straight to the server behind the data source).
class Database {
public:
    explicit Database(Backend backend) : backend_(backend), name_(QUuid::createUuid().toString())
    {
        if (backend == Backend::SQLite) {
            path_ = TestSupport::CreateSqliteDatabase(dir_, "create table placeholder(x);");
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
            db.setDatabaseName(path_);
        } else if (backend == Backend::OdbcSqlite) {
            // The data source names one file for the whole run.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
            db.setDatabaseName(TestSupport::OdbcSqlitePath());
        } else {
            TestSupport::AddPostgresConnection(name_);
        }
        if (!QSqlDatabase::database(name_).isOpen())
            qFatal("cannot open the test database: %s", qPrintable(QSqlDatabase::database(name_).lastError().text()));
    }

    ~Database()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }

    QString ConnectionString() const
    {
        switch (backend_) {
        case Backend::SQLite: return BuildConnectionString(path_, {}, {});
        case Backend::QPSQL:
            return BuildConnectionString(TestSupport::PostgresUrl(), TestSupport::PostgresUser(),
                                         TestSupport::PostgresPassword());
        case Backend::ODBC:
        case Backend::OdbcDeclare:
            return BuildConnectionString(
                backend_ == Backend::ODBC ? TestSupport::OdbcDataSource() : TestSupport::OdbcDeclareDataSource(),
                TestSupport::PostgresUser(), TestSupport::PostgresPassword());
        case Backend::OdbcSqlite: return BuildConnectionString(TestSupport::OdbcSqliteDataSource(), {}, {});
        }
        return {};
    }

    // The SQLite file; empty for a server.
    const QString& Path() const { return path_; }

    // The test's own connection, for statements with bound values.
    QSqlDatabase Connection() const { return QSqlDatabase::database(name_); }

    // Statements separated by ";" at line ends.
    void Execute(const QString& sql) { TestSupport::ExecuteStatements(QSqlDatabase::database(name_), sql); }

    // Every row of a select, each value as text and NULL as "<null>".
    Rows Read(const QString& select)
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.setForwardOnly(true);
        if (!query.exec(select))
            qFatal("read-back failed: %s", qPrintable(query.lastError().text()));
        // The record is made afresh at each call: once for a read of many rows.
        const int columns = query.record().count();
        Rows rows;
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < columns; ++i)
                row << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            rows << row;
        }
        return rows;
    }

private:
    Backend backend_;
    QString name_;
    QTemporaryDir dir_;
    QString path_;
};

// A grid over a query of its own, with a line edit beside it to take the focus away.
class GridWindow {
public:
    // An incremental query is shown once its load is complete.
    GridWindow(const QString& connectionString, const QString& sql, bool incremental = false,
               const RecordBuffer::Residence& residence = RecordBuffer::DefaultResidence())
        : query("ADOQuery4", residence), source("DataSource4"), grid(new TDBGrid("DBGrid4"))
    {
        query.SetConnectionString(connectionString);
        query.SetIncremental(incremental);
        query.SQLAdd(sql);
        source.SetDataSet(&query);
        grid->SetDataSource(&source);
        grid->SetOptions(TDBGrid::dgEditing | TDBGrid::dgAlwaysShowEditor | TDBGrid::dgTitles | TDBGrid::dgIndicator
                         | TDBGrid::dgColumnResize | TDBGrid::dgColLines | TDBGrid::dgRowLines
                         | TDBGrid::dgConfirmDelete | TDBGrid::dgCancelOnExit);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
        window.resize(700, 400);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("grid window not active");
        query.Open();
        while (query.Loading())
            QApplication::processEvents();
        grid->setFocus();
    }

    // Makes a cell current as a click on it does.
    void Click(int row, int column)
    {
        const QRect cell = grid->CellRect(row, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // A key in the grid, or in its cell editor while that has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Target(), key, modifiers);
    }

    // Types text into the current cell, one key at a time, wherever the focus is in the grid.
    // A character beyond the first plane is one key, as a keyboard sends it.
    void Type(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, Target(), key, text.mid(i, units), Qt::NoModifier);
            i += units - 1;
        }
    }

    QString Cell(int row, int column) const { return grid->DataSource()->index(row, column).data().toString(); }
    QString Indicator(int row) const { return grid->DataSource()->headerData(row, Qt::Vertical).toString(); }
    int RowCount() const { return grid->DataSource()->rowCount(); }
    int CurrentRow() const { return grid->CurrentCell().row(); }

    QWidget window;
    TADOQuery query;
    TDataSource source;
    TDBGrid* grid;
    QLineEdit* elsewhere = nullptr;

private:
    QWidget* Target() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == grid || grid->isAncestorOf(focus)) ? focus : grid;
    }
};

// Answers the delete confirmation for as long as it lives, counting the questions.
class DeleteAnswer {
public:
    explicit DeleteAnswer(bool ok) : previous_(TDBGrid::ConfirmDelete)
    {
        TDBGrid::ConfirmDelete = [this, ok](const QString& question) {
            questions << question;
            return ok;
        };
    }
    ~DeleteAnswer() { TDBGrid::ConfirmDelete = previous_; }
    QStringList questions;

private:
    std::function<bool(const QString&)> previous_;
};

} // namespace EditingTest
