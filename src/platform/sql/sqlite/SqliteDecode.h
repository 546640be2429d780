#pragma once

struct sqlite3;

// Oracle's decode(expr, search1, result1, ..., [default]) for SQLite: NULL matches NULL and
// numbers compare as numbers, so the dictionary's statements run unchanged.
void RegisterSqliteDecode(sqlite3* handle);
