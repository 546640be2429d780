/*
 * Copies the dictionary's four tables from a SQLite file to PostgreSQL and indexes two of them.
 * For each table CopyToPostgres drops the old one, creates it from the columns SQLite reports, and
 * streams the rows through COPY. A false result stops every later step, but tables already
 * replaced stay so, as no transaction spans them.
 */
#include "ServerData.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Only a command that returns no rows counts as success. PQerrorMessage ends its text with a
// newline, so the format has none.
bool Execute(PGconn* connection, const QByteArray& sql)
{
    PGresult* result = PQexec(connection, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "benchmark: %s", PQerrorMessage(connection));
    PQclear(result);
    return ok;
}

// SQLite's declared type as PostgreSQL's: whole numbers in 64 bits, reals as doubles,
// varchar(n) as it is.
QByteArray PostgresType(QByteArray declared)
{
    declared = declared.toLower();
    if (declared == "integer")
        return "bigint";
    if (declared == "real")
        return "double precision";
    return declared;
}

// The create statement of table as the SQLite file declares it.
QByteArray CreateStatement(sqlite3* db, const QByteArray& table)
{
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db, "select name, type, pk from pragma_table_info(?)", -1, &info, nullptr);
    sqlite3_bind_text(info, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    QList<QByteArray> columns;
    while (sqlite3_step(info) == SQLITE_ROW) {
        QByteArray column = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))) + ' '
            + PostgresType(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        // pk is 0 for a column outside the primary key. Writing the clause on the column suits
        // keys of one column only.
        if (sqlite3_column_int(info, 2))
            column += " primary key";
        columns << column;
    }
    sqlite3_finalize(info);
    return "create table " + table + "(" + columns.join(", ") + ")";
}

// COPY's text format: a backslash before what would end a value or a line.
void AppendCopyValue(QByteArray& line, sqlite3_stmt* rows, int column)
{
    // An unescaped \N is COPY's null; the same two characters as text go out as \\N.
    if (sqlite3_column_type(rows, column) == SQLITE_NULL) {
        line += "\\N";
        return;
    }
    // A double's text that reads back to the same double: SQLite's own keeps 15 digits.
    if (sqlite3_column_type(rows, column) == SQLITE_FLOAT) {
        line += QByteArray::number(sqlite3_column_double(rows, column), 'g', 17);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += *c;
        }
    }
}

bool CopyRows(sqlite3* db, PGconn* connection, const QByteArray& table)
{
    PGresult* started = PQexec(connection, ("copy " + table + " from stdin").constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying) {
        std::fprintf(stderr, "benchmark: %s", PQerrorMessage(connection));
        return false;
    }
    // select * gives the columns in the order CreateStatement declared them, which copy without a
    // column list relies on.
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, ("select * from " + table).constData(), -1, &rows, nullptr);
    const int columns = sqlite3_column_count(rows);
    QByteArray buffer;
    bool ok = true;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                buffer += '\t';
            AppendCopyValue(buffer, rows, i);
        }
        buffer += '\n';
        // Sending at about 1 MB, and after a whole row, keeps this buffer small however large the
        // table is.
        if (buffer.size() > (1 << 20)) {
            ok = PQputCopyData(connection, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    sqlite3_finalize(rows);
    ok = ok && PQputCopyData(connection, buffer.constData(), int(buffer.size())) == 1;
    // The end is sent even after a failure, or the connection would stay in copy mode; a message
    // instead of null makes the server drop the copied rows. The call stands before && ok so that
    // it always runs.
    ok = PQputCopyEnd(connection, ok ? nullptr : "the benchmark stopped copying") == 1 && ok;
    PGresult* result = PQgetResult(connection);
    ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "benchmark: %s", PQerrorMessage(connection));
    PQclear(result);
    // libpq counts a command as finished only once PQgetResult returns null.
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
    return ok;
}

} // namespace

namespace ServerData {

bool CopyToPostgres(const QString& path, PGconn* connection)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "benchmark: cannot open %s\n", qPrintable(path));
        sqlite3_close(db);
        return false;
    }
    // "drop table if exists" says so for each table a fresh database does not have yet.
    bool ok = Execute(connection, "set client_min_messages = warning");
    for (const QByteArray table : {"fmt_names", "fmt_fields", "fmt_keys", "big_content"}) {
        ok = ok && Execute(connection, "drop table if exists " + table)
            && Execute(connection, CreateStatement(db, table)) && CopyRows(db, connection, table)
            && Execute(connection, "analyze " + table);
    }
    // Made after the rows, so the load does not have to keep them up to date.
    ok = ok && Execute(connection, "create index on fmt_fields(t_fmtid)")
        && Execute(connection, "create index on fmt_keys(t_fmtid)");
    sqlite3_close(db);
    return ok;
}

} // namespace ServerData
