/*
 * Times the program's F5 on the content table over PostgreSQL and over ODBC, each against a plain
 * client that only fetches the same rows. MeasureServerF5 first copies the dictionary to the
 * server, since both measurements read that copy, then has the server build two larger tables that
 * it hands to the callbacks in lines. Without a server or a copy both parts are skipped with a
 * message; without a data source only the ODBC part is.
 */
#include "ServerF5.h"

#include "BenchDictionary.h"
#include "BenchSupport.h"
#include "ServerData.h"

#include "app/TMainForm.h"
#include "platform/dataset/TADOQuery.h"

#include <QtGlobal>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace {

constexpr int Repeats = 5;
const QString ContentStatement = QStringLiteral("select * from ") + BenchDictionary::ContentTable;

QByteArray Env(const char* name)
{
    return qgetenv(name);
}

// Hands back a connection even when connecting failed, so the caller checks its status and calls
// PQfinish either way. An unset variable arrives as an empty string, for which libpq uses its
// default.
PGconn* ConnectPostgres()
{
    const QByteArray host = Env("DICTVIEW_PG_HOST"), port = Env("DICTVIEW_PG_PORT"),
                     database = Env("DICTVIEW_PG_DATABASE"), user = Env("DICTVIEW_PG_USER"),
                     password = Env("DICTVIEW_PG_PASSWORD");
    const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            password.constData(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(connection) != CONNECTION_OK)
        std::fprintf(stderr, "benchmark: %s", PQerrorMessage(connection));
    return connection;
}

// The floor over PostgreSQL: the rows pulled through COPY in libpq, nothing done with them.
size_t PullWithCopy(PGconn* connection)
{
    const QByteArray copy = "copy (" + ContentStatement.toUtf8() + ") to stdout";
    // The COPY state lives in the connection, so the result can go at once. A failed copy shows up
    // as 0 rows, which MeasureF5 warns about.
    PQclear(PQexec(connection, copy.constData()));
    size_t rows = 0;
    char* row = nullptr;
    // Each call waits for one row, which libpq allocates; the end and an error both give a
    // negative number.
    while (PQgetCopyData(connection, &row, 0) > 0) {
        ++rows;
        PQfreemem(row);
    }
    // The connection serves the next repeat, so the command has to be read to its end.
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
    return rows;
}

// The floor over ODBC: the statement fetched in arrays of rows bound column by column, each
// value in its own type, as a careful C program reads it.
class OdbcFloor {
public:
    OdbcFloor(const QString& dsn, const QString& user, const QString& password)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // The version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &connection_);
        const std::u16string d = dsn.toStdU16String(), u = user.toStdU16String(), p = password.toStdU16String();
        connected_ = SQL_SUCCEEDED(SQLConnectW(connection_, Wide(d), SQL_NTS, Wide(u), SQL_NTS, Wide(p), SQL_NTS));
        if (!connected_)
            std::fprintf(stderr, "benchmark: the plain ODBC client cannot connect to %s\n", qPrintable(dsn));
    }
    // A connection has to be disconnected before its handle is freed, and freed before its
    // environment.
    ~OdbcFloor()
    {
        if (connected_)
            SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // Binds a block of 1024 rows per column and counts what each fetch brings. A statement that
    // fails gives 0 rows and no message of its own.
    size_t Pull(const QString& sql) const
    {
        constexpr SQLULEN ArrayRows = 1024;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement);
        const std::u16string text = sql.toStdU16String();
        SQLExecDirectW(statement, Wide(text), SQL_NTS);
        SQLSMALLINT count = 0;
        SQLNumResultCols(statement, &count);
        struct Column {
            std::vector<char> values;
            std::vector<SQLLEN> indicators;
        };
        // Sized once, since the driver keeps pointers into these buffers until the statement is
        // freed.
        std::vector<Column> columns(static_cast<size_t>(count));
        SQLULEN fetched = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ArrayRows), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLSMALLINT type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(statement, i, nullptr, 0, nullptr, &type, &size, &digits, &nullable);
            SQLSMALLINT target = SQL_C_WCHAR;
            // Room for the longest text and its terminator: varchar(20) takes 21 units, or 42
            // bytes where SQLWCHAR has two, times 1024 rows.
            SQLLEN width = SQLLEN(size + 1) * SQLLEN(sizeof(SQLWCHAR));
            if (type == SQL_BIGINT || type == SQL_INTEGER || type == SQL_SMALLINT) {
                target = SQL_C_SBIGINT;
                width = sizeof(SQLBIGINT);
            } else if (type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL) {
                target = SQL_C_DOUBLE;
                width = sizeof(double);
            }
            Column& c = columns[i - 1];
            c.values.resize(size_t(width) * ArrayRows);
            c.indicators.resize(ArrayRows);
            SQLBindCol(statement, i, target, c.values.data(), width, c.indicators.data());
        }
        size_t rows = 0;
        // The last block may be short, so fetched is added, not 1024: 1,000,000 rows are 976 full
        // blocks and one of 576.
        while (SQL_SUCCEEDED(SQLFetch(statement)))
            rows += fetched;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return rows;
    }

private:
    // ODBC takes input text through non-const pointers. The result points into text, which must
    // outlive the call, and the cast holds only where SQLWCHAR is 16 bits wide.
    static SQLWCHAR* Wide(const std::u16string& text)
    {
        return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// The program's F5 on the content table, each the first F5 of a window of its own, against
// the floor right after it.
void MeasureF5(const char* name, const QString& database, const QString& user, const QString& password,
               const std::function<size_t()>& floor)
{
    std::vector<double> ours, base;
    for (int i = 0; i < Repeats; ++i) {
        Bench::Program program(database, user, password);
        program.SelectTable(BenchDictionary::ContentTable);
        ours.push_back(program.F5());
        // Read before Close(), which comes ahead of the floor so that the program's query is not
        // open while the floor is timed.
        const int loaded = program.Form().ADOQuery4->RowsRead();
        program.Form().ADOQuery4->Close();
        size_t pulled = 0;
        base.push_back(Bench::Milliseconds([&] { pulled = floor(); }));
        // A wrong count only warns, and the times still go into the report. A dictionary made with
        // fewer rows than ContentRows warns on each repeat.
        if (loaded != BenchDictionary::ContentRows || pulled != size_t(BenchDictionary::ContentRows))
            std::printf("%s warning: %d rows in the grid, %zu in the floor\n", name, loaded, pulled);
    }
    Bench::Report(name, ours, base);
}

// A table of rows rows of the content table's kind and key, made on the server from the
// content table's own rows again with their ids moved on, and listed in the dictionary as
// about; its name, or none. Made each run: the server is a throwaway one.
QString MakeServerTable(PGconn* connection, int rows, const char* about)
{
    const QString table = BenchDictionary::BigTableName(rows);
    // Rounded up: 2,500,000 rows take 3 copies of 1,000,000. k runs from 1, so the third adds
    // 2,000,000 to the ids, and the limit on them keeps its first half.
    const int copies = (rows + BenchDictionary::ContentRows - 1) / BenchDictionary::ContentRows;
    // PQexec runs the whole string as one transaction, so a failure anywhere leaves the old state.
    // create table as sets no key, hence the one added after it. Each arg() fills the lowest
    // number left, so the arguments follow %1 to %6 in order, and about may hold no single quote.
    const QByteArray sql = QStringLiteral(
        "drop table if exists %1;"
        " create table %1 as select c.id + (k - 1) * %2 as id, account, amount, rate, note, description,"
        " opened, branch from generate_series(1, %4) k, %3 c where c.id + (k - 1) * %2 <= %5 order by 1;"
        " alter table %1 add primary key (id);"
        " analyze %1;"
        " delete from fmt_names where t_name = '%1';"
        " insert into fmt_names select max(t_id) + 1, '%1', '%6' from fmt_names;")
                               .arg(table)
                               .arg(BenchDictionary::ContentRows)
                               .arg(BenchDictionary::ContentTable)
                               .arg(copies)
                               .arg(rows)
                               .arg(QLatin1String(about))
                               .toUtf8();
    PGresult* made = nullptr;
    const double took = Bench::Milliseconds([&] { made = PQexec(connection, sql.constData()); });
    const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    if (ok)
        std::printf("Made %s on PostgreSQL in %.1f s\n", qPrintable(table), took / 1000);
    else
        std::fprintf(stderr, "benchmark: %s", PQerrorMessage(connection));
    std::fflush(stdout);
    PQclear(made);
    return ok ? table : QString();
}

} // namespace

void MeasureServerF5(const QString& dictionaryPath, const ServerLines& lines)
{
    if (qEnvironmentVariableIsEmpty("DICTVIEW_PG_URL")) {
        std::printf("F5 PostgreSQL: skipped (no server: run through scripts/bench.sh)\n");
        std::printf("F5 ODBC: skipped (no data source: run through scripts/bench.sh)\n");
        return;
    }
    const QString user = QString::fromUtf8(Env("DICTVIEW_PG_USER"));
    const QString password = QString::fromUtf8(Env("DICTVIEW_PG_PASSWORD"));
    PGconn* connection = ConnectPostgres();
    // A failure in here is told by a null connection; PQfinish is due even for one that never
    // opened.
    const double copied = Bench::Milliseconds([&] {
        if (PQstatus(connection) != CONNECTION_OK || !ServerData::CopyToPostgres(dictionaryPath, connection)) {
            PQfinish(connection);
            connection = nullptr;
        }
    });
    if (!connection) {
        std::printf("F5 PostgreSQL: skipped (the dictionary could not be copied to the server)\n");
        std::printf("F5 ODBC: skipped (the dictionary could not be copied to the server)\n");
        return;
    }
    std::printf("Copied the dictionary to PostgreSQL in %.1f s\n", copied / 1000);
    // The program connects by this URL, the floor by the separate variables, so both must name the
    // same database.
    const QString url = QString::fromUtf8(Env("DICTVIEW_PG_URL"));
    MeasureF5("F5 PostgreSQL", url, user, password, [&] { return PullWithCopy(connection); });
    const QString bigTable = MakeServerTable(connection, BigServerRows, "benchmark content");
    const QString freezeTable = MakeServerTable(connection, OdbcFreezeRows, "ODBC freeze");
    // Both larger tables stay on the server, so the ODBC part below needs no libpq connection.
    PQfinish(connection);
    if (bigTable.isEmpty())
        std::printf("F5 PostgreSQL first rows, memory: skipped (the table could not be made on the server)\n");
    else
        lines.big("PostgreSQL", url, bigTable, BigServerRows);

    const QString dsn = QString::fromUtf8(Env("DICTVIEW_ODBC_DSN"));
    if (dsn.isEmpty()) {
        std::printf("F5 ODBC: skipped (no data source: run through scripts/bench.sh)\n");
        return;
    }
    const OdbcFloor floor(dsn, user, password);
    MeasureF5("F5 ODBC", dsn, user, password, [&] { return floor.Pull(ContentStatement); });
    if (!bigTable.isEmpty())
        lines.big("ODBC", dsn, bigTable, BigServerRows);
    if (freezeTable.isEmpty())
        std::printf("F5 longest freeze ODBC: skipped (the table could not be made on the server)\n");
    else
        lines.odbcFreeze(dsn, freezeTable, OdbcFreezeRows);
}
