/*
 * Writes SQLite files filled with pseudo-random rows, so that the same seed gives the same data
 * again. Generate makes the dictionary tables and then the content table from one generator, so
 * the order of those calls is part of the data. GenerateBig makes a file with a single large
 * table, either drawn from a generator or copied by SQL from an attached base file. Both fill
 * their file inside one transaction over a Database, whose failures come out as exceptions.
 */
#include "BenchDictionary.h"

#include <QFile>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace BenchDictionary {

namespace {

class Database {
public:
    explicit Database(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot create the benchmark database");
    }
    ~Database() { sqlite3_close(db_); }

    void Execute(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
            throw std::runtime_error(error);
    }

    // The caller owns the statement and has to finalize it before the Database goes, since
    // sqlite3_close refuses to close a connection with live statements. Only the first statement
    // of the string is compiled, while Execute runs them all.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return stmt;
    }

private:
    sqlite3* db_ = nullptr;
};

// Runs a statement that returns no rows and readies it for the next use. The reset keeps the bound
// values, so the fill loops bind every parameter anew for each row.
void Finish(sqlite3_stmt* stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        throw std::runtime_error("insert failed");
    sqlite3_reset(stmt);
}

void BindText(sqlite3_stmt* stmt, int i, const std::string& text)
{
    // The length is in bytes, not characters, which matters for the Cyrillic words.
    // SQLITE_TRANSIENT makes SQLite copy the text at once, as callers pass temporaries that are
    // gone before the step.
    sqlite3_bind_text(stmt, i, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

const char* const Words[] = {"счет", "клиент", "остаток", "сделка", "курс", "валюта", "документ",
                             "платеж", "филиал", "карта", "кредит", "депозит", "проводка", "account",
                             "balance", "rate", "deal", "branch", "card", "loan"};

std::string Phrase(std::mt19937_64& rng, int words)
{
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += ' ';
        // The standard fixes what mt19937_64 yields but not what uniform_int_distribution makes of
        // it, so the plain remainder picks the same word with any library.
        s += Words[rng() % std::size(Words)];
    }
    return s;
}

void FillDictionary(Database& db, std::mt19937_64& rng)
{
    static const int types[] = {0, 1, 4, 7, 9, 10, 12, 13, 25};
    sqlite3_stmt* name = db.Prepare("insert into fmt_names values (?, ?, ?)");
    sqlite3_stmt* field = db.Prepare("insert into fmt_fields values (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* key = db.Prepare("insert into fmt_keys values (?, ?, ?)");
    int fieldId = 0;
    for (int f = 1; f <= Formats; ++f) {
        sqlite3_bind_int(name, 1, f);
        BindText(name, 2, "t" + std::to_string(rng() % 1000000) + "_" + std::to_string(f));
        BindText(name, 3, Phrase(rng, 3));
        Finish(name);
        // Fields lie end to end: sizes 5, 12 and 3 get offsets 0, 5 and 17.
        int offset = 0;
        for (int i = 0; i < FieldsPerFormat; ++i) {
            const int size = 1 + int(rng() % 40);
            sqlite3_bind_int(field, 1, ++fieldId);
            sqlite3_bind_int(field, 2, f);
            BindText(field, 3, "t_field" + std::to_string(i));
            BindText(field, 4, Phrase(rng, 2));
            sqlite3_bind_int(field, 5, types[rng() % std::size(types)]);
            sqlite3_bind_int(field, 6, size);
            sqlite3_bind_int(field, 7, offset);
            Finish(field);
            offset += size;
        }
        for (int k = 0; k < KeySegmentsPerFormat; ++k) {
            sqlite3_bind_int(key, 1, f);
            sqlite3_bind_int(key, 2, k / 2);
            // fieldId is now the format's last field, so this points at its first three: for
            // format 2 it is 40, giving 21, 22 and 23. With k / 2 above, the first two belong to
            // key 0 and the third to key 1.
            sqlite3_bind_int(key, 3, fieldId - FieldsPerFormat + 1 + k);
            Finish(key);
        }
    }
    for (sqlite3_stmt* s : {name, field, key})
        sqlite3_finalize(s);
}

std::string CreateContent(const std::string& table)
{
    return "create table " + table + "(id integer primary key, account varchar(20), amount real,"
                                     " rate real, note varchar(40), description varchar(200), opened varchar(10),"
                                     " branch integer)";
}

// The words of a description: 8 to 15 in the dictionary's table, fewer in the cached big
// ones, whose disk would otherwise pass 20 GB.
struct DescriptionWords {
    int least;
    int spread;
};

void FillContent(Database& db, std::mt19937_64& rng, const std::string& table, int rows,
                 DescriptionWords words = {8, 8})
{
    db.Execute(CreateContent(table).c_str());
    sqlite3_stmt* row = db.Prepare(("insert into " + table + " values (?, ?, ?, ?, ?, ?, ?, ?)").c_str());
    for (int r = 1; r <= rows; ++r) {
        sqlite3_bind_int(row, 1, r);
        BindText(row, 2, "40702810" + std::to_string(100000000000ULL + rng() % 900000000000ULL));
        sqlite3_bind_double(row, 3, double(rng() % 100000000) / 100.0);
        // Null must be bound outright, or the previous row's rate would stay in place.
        if (rng() % 10 == 0)
            sqlite3_bind_null(row, 4);
        else
            sqlite3_bind_double(row, 4, double(rng() % 10000) / 1000.0);
        BindText(row, 5, Phrase(rng, 2));
        if (rng() % 5 == 0)
            sqlite3_bind_null(row, 6);
        else
            BindText(row, 6, Phrase(rng, words.least + int(rng() % unsigned(words.spread))));
        BindText(row, 7, std::to_string(2000 + rng() % 26) + "-0" + std::to_string(1 + rng() % 9) + "-1"
                          + std::to_string(rng() % 10));
        sqlite3_bind_int(row, 8, int(rng() % 500));
        Finish(row);
    }
    sqlite3_finalize(row);
}

void CreateDictionaryTables(Database& db)
{
    db.Execute("create table fmt_names(t_id integer primary key, t_name varchar(30), t_comment varchar(80));"
               "create table fmt_fields(t_id integer primary key, t_fmtid integer, t_name varchar(30),"
               " t_comment varchar(80), t_type integer, t_size integer, t_offset integer);"
               "create table fmt_keys(t_fmtid integer, t_keynum integer, t_fmtfldid integer);");
}

} // namespace

void Generate(const QString& path, unsigned seed, int contentRows)
{
    // An old file would be opened as it is, and creating the tables in it would fail.
    QFile::remove(path);
    Database db(path);
    std::mt19937_64 rng(seed);
    db.Execute("pragma journal_mode=off; pragma synchronous=off; begin;");
    CreateDictionaryTables(db);
    FillDictionary(db, rng);
    FillContent(db, rng, ContentTable.toStdString(), contentRows);
    // Indexing after the fill builds each index once instead of updating it row by row. Format 1
    // then takes the content table's name, which has to match ContentTable, so that the dictionary
    // lists a table that exists.
    db.Execute("create index fmt_fields_fmtid on fmt_fields(t_fmtid);"
               "create index fmt_keys_fmtid on fmt_keys(t_fmtid);"
               "update fmt_names set t_name = 'big_content' where t_id = 1;"
               "commit;");
}

QString BigTableName(int rows)
{
    return QStringLiteral("rows_%1").arg(rows);
}

void GenerateBig(const QString& path, unsigned seed, int rows, const QString& basePath)
{
    QFile::remove(path);
    Database db(path);
    const std::string table = BigTableName(rows).toStdString();
    // 16 KB pages: on these rows a full scan is about 15% faster than with 4 KB pages, and
    // a seek by id costs the same (64 KB pages scan faster still, but seek 50% slower). No
    // journal: a half-made file is never renamed into the cache.
    db.Execute("pragma page_size=16384; pragma journal_mode=off; pragma synchronous=off;"
               " pragma cache_size=-262144;");
    if (rows != BigBaseRows) {
        sqlite3_stmt* attach = db.Prepare("attach database ? as base");
        BindText(attach, 1, basePath.toStdString());
        Finish(attach);
        sqlite3_finalize(attach);
    }
    db.Execute("begin;");
    CreateDictionaryTables(db);
    db.Execute(("insert into fmt_names values (1, '" + table + "', 'benchmark content')").c_str());
    if (rows == BigBaseRows) {
        std::mt19937_64 rng(seed);
        FillContent(db, rng, table, rows, {2, 4});
    } else {
        // The base's rows in id order, the copies in the outer loop, so every insert appends
        // to the table's tree and no sort is needed.
        const std::string base = BigTableName(BigBaseRows).toStdString();
        const std::string baseRows = std::to_string(BigBaseRows);
        db.Execute(CreateContent(table).c_str());
        // The copy count is rows divided by the base, rounded up: 25,000,000 rows give 3 copies, k
        // = 0 to 2. Copy 2 moves the ids on by 20,000,000, and the where clause keeps only its
        // first 5,000,000. With fewer rows than the base there is one copy, cut short. The cross
        // join keeps SQLite from swapping the loops.
        db.Execute(("with recursive copy(k) as (select 0 union all select k + 1 from copy where k + 1 < "
                    + std::to_string((rows + BigBaseRows - 1) / BigBaseRows) + ") insert into " + table
                    + " select b.id + copy.k * " + baseRows
                    + ", account, amount, rate, note, description, opened, branch from copy cross join base."
                    + base + " b where b.id <= " + std::to_string(rows) + " - copy.k * " + baseRows)
                       .c_str());
    }
    db.Execute("commit;");
}

} // namespace BenchDictionary
