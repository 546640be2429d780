// A name that the table-name rule accepts makes a content statement that SQLite reads as one
// query of that one table and nothing after it.
#include "FuzzSupport.h"
#include "browse/Statements.h"
#include "browse/TableNameRule.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    const QString text = Utf8Text(data, size);
    const auto name = ApplyTableNameRule(text);
    if (!name)
        return 0;
    Require(*name == text.trimmed() && !name->isEmpty(), "the accepted name is the text without outer blanks");
    const QStringList parts = name->split(u'.');
    Require(parts.size() <= 2, "a name has at most a schema and a table");

    const Database db = OpenMemoryDatabase();
    const QString schema = parts.size() == 2 ? parts[0] : QStringLiteral("main");
    if (parts.size() == 2 && !Exec(db.get(), QStringLiteral("attach ':memory:' as ") + Quoted(schema)))
        return 0;
    // SQLite keeps some names for itself; such a table cannot be made, but the statement
    // must still be one query or an error.
    const bool created = Exec(db.get(), QStringLiteral("create table %1.%2(x)").arg(Quoted(schema), Quoted(parts.back())));

    const QByteArray sql = ContentStatement(text).toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.get(), sql.constData(), int(sql.size()), &statement, &tail);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(statement, &sqlite3_finalize);
    if (rc != SQLITE_OK) {
        // A keyword such as "order", or a "#" that Oracle allows, is a name by the rule, but
        // SQLite will not read it as one: the statement then fails, and does nothing else.
        Require(rc == SQLITE_ERROR, "a refused statement is a plain SQL error");
        return 0;
    }
    Require(tail == sql.constData() + sql.size(), "SQLite reads the whole statement, leaving no tail");
    Require(statement && sqlite3_stmt_readonly(statement), "the statement is a query");
    if (!created)
        return 0;
    Require(sqlite3_column_count(statement) == 1, "the query reads the one table's columns");
    Require(SameName(sqlite3_column_database_name(statement, 0), schema)
                && SameName(sqlite3_column_table_name(statement, 0), parts.back())
                && SameName(sqlite3_column_origin_name(statement, 0), QStringLiteral("x")),
            "the query reads the named table");
    return 0;
}
