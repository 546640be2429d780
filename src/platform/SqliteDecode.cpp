/*
 * Adds a decode function to an SQLite connection, for SQL written in Oracle's style. Decode walks
 * the pairs of search value and result, and Matches settles whether the first argument equals a
 * search value, as numbers or byte by byte.
 */
#include "platform/SqliteDecode.h"

#include <sqlite3.h>
#include <cstdlib>
#include <cstring>

namespace {

bool IsNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A text that is wholly a number compares as one against a number, as Oracle converts it.
bool AsNumber(sqlite3_value* v, double& out)
{
    if (IsNumber(v)) {
        out = sqlite3_value_double(v);
        return true;
    }
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    char* end = nullptr;
    out = std::strtod(text, &end);
    // The whole text must be consumed: "12.0" is 12, while "12a" and an empty text are no numbers.
    return end != text && *end == '\0';
}

bool Matches(sqlite3_value* expr, sqlite3_value* search)
{
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
    // Two NULLs match here, unlike with "=" in SQL.
    if (exprNull || searchNull)
        return exprNull && searchNull;
    // One number is enough for a numeric comparison: 10 matches '10.0', but not 'ten'.
    if (IsNumber(expr) || IsNumber(search)) {
        double a, b;
        if (AsNumber(expr, a) && AsNumber(search, b))
            return a == b;
        return false;
    }
    const int na = sqlite3_value_bytes(expr);
    const int nb = sqlite3_value_bytes(search);
    return na == nb && std::memcmp(sqlite3_value_blob(expr), sqlite3_value_blob(search), size_t(na)) == 0;
}

void Decode(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        sqlite3_result_error(context, "decode needs an expression, a search value and a result", -1);
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (Matches(argv[0], argv[i])) {
            sqlite3_result_value(context, argv[i + 1]);
            return;
        }
    }
    // With four arguments the loop ends at i = 3, the default; with three, i = 3 is past the end
    // and the result is NULL.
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
