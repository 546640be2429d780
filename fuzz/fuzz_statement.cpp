// The statement reader decides which table and columns an edit is written to. Whatever it
// calls updatable must name only what stands in the text, and, where SQLite can run the
// statement, must agree with SQLite on the one table and the column behind each result.
#include "FuzzSupport.h"
#include "platform/dataset/UpdatableStatement.h"

#include <QStringList>

#include <algorithm>

namespace {

using Identifier = UpdatableStatement::Identifier;

// A result column name that no text holds, so a column named after it comes from "*".
const QChar ResultMark(0xE000);

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// A plain name as a whole word, a quoted one with its quotes.
bool StandsAsToken(const QString& sql, const Identifier& id)
{
    if (!id.plain)
        return sql.contains(Quoted(id.name));
    for (qsizetype at = sql.indexOf(id.name); at >= 0; at = sql.indexOf(id.name, at + 1)) {
        const qsizetype end = at + id.name.size();
        if ((at == 0 || !IsWordPart(sql[at - 1])) && (end == sql.size() || !IsWordPart(sql[end])))
            return true;
    }
    return false;
}

QStringList MarkedResult(qsizetype width)
{
    QStringList names;
    for (qsizetype i = 0; i < width; ++i)
        names << ResultMark + QString::number(i);
    return names;
}

// The columns the statement names itself, for the first result width that its items account for.
std::vector<Identifier> NamedColumns(const QString& sql, const UpdatableStatement& s)
{
    const qsizetype widest = std::min<qsizetype>(sql.count(u',') + 2, 64);
    for (qsizetype width = 1; width <= widest; ++width) {
        const QStringList result = MarkedResult(width);
        const auto columns = s.BaseColumns(result);
        std::vector<Identifier> named;
        bool any = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i])
                continue;
            any = true;
            if (columns[i]->name != result[qsizetype(i)])
                named.push_back(*columns[i]);
        }
        if (any)
            return named;
    }
    return {};
}

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Only text that SQLite reads as nothing (blanks, comments) may follow the statement.
bool OnlyBlanksFollow(sqlite3* db, const char* tail)
{
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    sqlite3_finalize(next);
    return rc == SQLITE_OK && !next;
}

// A database that holds exactly the table and columns the reader named; when SQLite then
// prepares the statement, each column the reader would write must be the one SQLite reads.
void CheckAgainstSqlite(const QString& sql, const UpdatableStatement& s, const std::vector<Identifier>& named)
{
    const Database db = OpenMemoryDatabase();
    // Otherwise a double-quoted name that is no column would quietly be read as a string.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    const auto& table = s.Table();
    const QString schema = table.size() == 2 ? table[0].name : QStringLiteral("main");
    if (table.size() == 2 && !Exec(db.get(), QStringLiteral("attach ':memory:' as ") + Quoted(schema)))
        return;
    QStringList columns;
    for (const auto& c : named)
        if (!columns.contains(c.name, Qt::CaseInsensitive))
            columns << Quoted(c.name);
    if (columns.isEmpty())
        columns << QStringLiteral("x");
    if (!Exec(db.get(), QStringLiteral("create table %1.%2(%3)").arg(Quoted(schema), Quoted(table.back().name),
                                                                      columns.join(u','))))
        return;

    // SQLite stops reading at a NUL, so it would judge less text than the reader did; and it
    // takes any other character beyond ASCII for part of a name, where Oracle and the reader
    // take only letters and digits (so the reader splits where SQLite would not).
    const bool sqliteJudges = std::all_of(sql.begin(), sql.end(), [](QChar c) {
        return c != QChar(0) && (c.unicode() < 0x80 || c.isLetterOrNumber());
    });
    if (!sqliteJudges)
        return;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* rawStatement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &rawStatement, &tail) != SQLITE_OK
        || !rawStatement)
        return;
    const Statement statement(rawStatement, &sqlite3_finalize);
    Require(OnlyBlanksFollow(db.get(), tail), "an updatable statement holds no second statement");
    Require(sqlite3_stmt_readonly(statement.get()), "an updatable statement is a query");

    QStringList result;
    for (int i = 0; i < sqlite3_column_count(statement.get()); ++i)
        result << QString::fromUtf8(sqlite3_column_name(statement.get(), i));
    const auto base = s.BaseColumns(result);
    for (int i = 0; i < int(base.size()); ++i) {
        if (!base[size_t(i)])
            continue;
        Require(SameName(sqlite3_column_database_name(statement.get(), i), schema)
                    && SameName(sqlite3_column_table_name(statement.get(), i), table.back().name),
                "a written column is read from the statement's table");
        Require(SameName(sqlite3_column_origin_name(statement.get(), i), base[size_t(i)]->name),
                "a written column is the one the result reads");
    }
    // Writing a row puts the condition in brackets before terms of its own.
    if (!s.Condition().isEmpty()) {
        const QByteArray write = QStringLiteral("select 1 from %1.%2 where (%3) and 1 = 1")
                                     .arg(Quoted(schema), Quoted(table.back().name), s.Condition())
                                     .toUtf8();
        sqlite3_stmt* check = nullptr;
        const int rc = sqlite3_prepare_v2(db.get(), write.constData(), int(write.size()), &check, &tail);
        sqlite3_finalize(check);
        Require(rc == SQLITE_OK && OnlyBlanksFollow(db.get(), tail), "the condition keeps its meaning among other terms");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    const QString sql = Utf8Text(data, size);
    const UpdatableStatement s = UpdatableStatement::Parse(sql);
    if (!s.IsUpdatable()) {
        Require(!s.BaseColumns({QStringLiteral("x")})[0], "a read-only statement writes no column");
        return 0;
    }
    if (sql.contains(ResultMark))
        return 0;
    Require(!s.Table().empty() && s.Table().size() <= 2, "the table has one or two parts");
    for (const auto& part : s.Table())
        Require(StandsAsToken(sql, part), "the table stands in the text");
    const auto named = NamedColumns(sql, s);
    for (const auto& column : named)
        Require(StandsAsToken(sql, column), "each base column stands in the text");
    CheckAgainstSqlite(sql, s, named);
    return 0;
}
