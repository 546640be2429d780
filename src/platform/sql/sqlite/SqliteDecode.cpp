#include "platform/sql/sqlite/SqliteDecode.h"

#include <QCoreApplication>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

struct Number {
    int type; // SQLITE_INTEGER or SQLITE_FLOAT
    sqlite3_int64 integer;
    double real;
};

// SQLite's own rule for a text that is wholly a number, not strtod's: that one follows the
// process's locale (a Russian one stops "1.5" at the point) and takes hexadecimal and "nan".
// It works on a copy, because a value that decode may return must keep its type.
std::optional<Number> AsNumber(sqlite3_value* v)
{
    sqlite3_value* copy = sqlite3_value_dup(v);
    if (!copy)
        return std::nullopt;
    std::optional<Number> number;
    const int type = sqlite3_value_numeric_type(copy);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        number = Number{type, sqlite3_value_int64(copy), sqlite3_value_double(copy)};
    sqlite3_value_free(copy);
    return number;
}

bool IsNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Two integers compare exactly: beyond 2^53 a double no longer tells them apart.
bool SameNumber(const Number& a, const Number& b)
{
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
        return a.integer == b.integer;
    return a.real == b.real;
}

bool Matches(sqlite3_value* expr, sqlite3_value* search)
{
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
    if (exprNull || searchNull)
        return exprNull && searchNull;
    // As Oracle converts a text to a number when the other side is one.
    if (IsNumber(expr) || IsNumber(search)) {
        const auto a = AsNumber(expr);
        const auto b = AsNumber(search);
        return a && b && SameNumber(*a, *b);
    }
    const int na = sqlite3_value_bytes(expr);
    const int nb = sqlite3_value_bytes(search);
    // An empty value may have no bytes at all (a null pointer), which memcmp must not see.
    return na == nb && (na == 0 || std::memcmp(sqlite3_value_blob(expr), sqlite3_value_blob(search), size_t(na)) == 0);
}

void Decode(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        sqlite3_result_error(context,
            QCoreApplication::translate("Sql", "decode needs an expression, a search value and a result")
                .toUtf8()
                .constData(),
            -1);
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (Matches(argv[0], argv[i])) {
            sqlite3_result_value(context, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(context, argv[i]);
    else
        sqlite3_result_null(context);
}

} // namespace

void RegisterSqliteDecode(sqlite3* handle)
{
    sqlite3_create_function_v2(handle, "decode", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               Decode, nullptr, nullptr, nullptr);
}
