// decode with any number and kind of arguments: an answer that is one of its result
// arguments (or NULL), or a clear error, and never a crash or a leak.
#include "FuzzSupport.h"
#include "platform/sql/sqlite/SqliteDecode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One argument for decode. The type tells which other member carries the value; the rest keep
// their defaults, and SameStoredValue relies on that because it compares every member.
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};

// At most this many huge texts in one call, so a run stays well inside libFuzzer's memory limit.
constexpr int HugeTextsPerCall = 2;

// Draws the kind first, then its payload. hugeTexts counts across the whole call, and once it
// reaches HugeTextsPerCall the range shrinks from 0..5 to 0..4, so case 5 can no longer be drawn.
Value TakeValue(FuzzedDataProvider& input, int& hugeTexts)
{
    Value v;
    switch (input.ConsumeIntegralInRange(0, hugeTexts < HugeTextsPerCall ? 5 : 4)) {
    case 0:
        break;
    case 1:
        v.type = SQLITE_INTEGER;
        v.integer = input.ConsumeIntegral<sqlite3_int64>();
        break;
    case 2:
        v.type = SQLITE_FLOAT;
        v.real = input.ConsumeFloatingPoint<double>();
        break;
    case 3:
        v.type = SQLITE_TEXT;
        v.bytes = input.ConsumeRandomLengthString(64);
        break;
    case 4:
        v.type = SQLITE_BLOB;
        v.bytes = input.ConsumeRandomLengthString(64);
        break;
    case 5:
        // A huge text: one repeated character, so its size does not come from the input's.
        ++hugeTexts;
        v.type = SQLITE_TEXT;
        // The drawn 1 to 16 is shifted left by 16 bits, giving 65536 to 1048576 bytes from a few
        // bytes of input.
        v.bytes.assign(input.ConsumeIntegralInRange<std::size_t>(1, 16) << 16, input.ConsumeIntegral<char>());
        break;
    }
    return v;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so v must stay alive and
// unchanged until the statement is finalized. Parameter positions start at 1.
void Bind(sqlite3_stmt* s, int at, const Value& v)
{
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(s, at, v.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(s, at, v.real);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(s, at, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC);
        break;
    case SQLITE_BLOB:
        // data() of an empty std::string is not null, so an empty blob is bound as an empty blob;
        // a null pointer would bind NULL.
        sqlite3_bind_blob(s, at, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(s, at);
    }
}

bool Identical(const Value& v, sqlite3_stmt* s)
{
    // SQLite may store a real that holds an integral value as an integer; compare by value.
    switch (sqlite3_column_type(s, 0)) {
    case SQLITE_NULL:
        return v.type == SQLITE_NULL;
    case SQLITE_INTEGER:
        return v.type == SQLITE_INTEGER && v.integer == sqlite3_column_int64(s, 0);
    case SQLITE_FLOAT: {
        const double r = sqlite3_column_double(s, 0);
        // NaN is unequal to itself, so the second half lets one NaN match another.
        return v.type == SQLITE_FLOAT && (v.real == r || (v.real != v.real && r != r));
    }
    default: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 0));
        const std::size_t n = std::size_t(sqlite3_column_bytes(s, 0));
        // SQLite returns a null pointer for a zero-length blob, so memcmp is reached only with n
        // above 0.
        return v.type == sqlite3_column_type(s, 0) && v.bytes.size() == n
            && (n == 0 || std::memcmp(v.bytes.data(), bytes, n) == 0);
    }
    }
}

bool SameStoredValue(const Value& a, const Value& b)
{
    return a.type == b.type && a.integer == b.integer && std::memcmp(&a.real, &b.real, sizeof a.real) == 0
        && a.bytes == b.bytes;
}

Database OpenDecodeDatabase()
{
    Database db = OpenMemoryDatabase();
    RegisterSqliteDecode(db.get());
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Opened once and reused by later runs, so each run has to finalize its own statement.
    static const Database database = OpenDecodeDatabase();
    sqlite3* const db = database.get();
    FuzzedDataProvider input(data, size);
    std::vector<Value> args(input.ConsumeIntegralInRange<std::size_t>(0, 100));
    int hugeTexts = 0;
    for (Value& v : args)
        v = TakeValue(input, hugeTexts);

    std::string sql = "select decode(";
    for (std::size_t i = 0; i < args.size(); ++i)
        sql += i == 0 ? "?" : ",?";
    sql += ')';
    sqlite3_stmt* s = nullptr;
    Require(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK, "any number of arguments prepares");
    for (std::size_t i = 0; i < args.size(); ++i)
        Bind(s, int(i) + 1, args[i]);
    const int rc = sqlite3_step(s);

    if (args.size() < 3) {
        Require(rc == SQLITE_ERROR && std::strstr(sqlite3_errmsg(db), "decode needs"), "too few arguments is a clear error");
    } else {
        Require(rc == SQLITE_ROW, "enough arguments give an answer");
        bool isAResult = false;
        // Argument 0 is the value looked up, then searches and results alternate. With 6 arguments
        // the results are 2 and 4 and the default is 5; with 5 there is no default, and NULL is
        // allowed.
        for (std::size_t i = 2; i < args.size(); i += 2)
            isAResult = isAResult || Identical(args[i], s);
        if (args.size() % 2 == 0)
            isAResult = isAResult || Identical(args.back(), s);
        const bool noDefault = args.size() % 2 == 1;
        Require(isAResult || (noDefault && sqlite3_column_type(s, 0) == SQLITE_NULL),
                "the answer is a result argument, or NULL when there is no default");
        // Two NULLs count as identical here, so decode(NULL, NULL, x) must give x. Reals are left
        // out of this check.
        if (SameStoredValue(args[0], args[1]) && args[0].type != SQLITE_FLOAT)
            Require(Identical(args[2], s), "an identical first search gives the first result");
        // Stepping on ends the access to the row, so the comparisons above have to come first.
        Require(sqlite3_step(s) == SQLITE_DONE, "one row");
    }
    sqlite3_finalize(s);
    return 0;
}
