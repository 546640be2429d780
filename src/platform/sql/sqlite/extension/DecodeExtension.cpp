#include "platform/sql/sqlite/SqliteDecode.h"

#include <sqlite3.h>

// The dictionary's decode as a SQLite extension, for a SQLite file read through another
// program's connection: the SQLite ODBC driver loads it from its data source's LoadExt.
extern "C" int sqlite3_extension_init(sqlite3* handle, char**, const void*)
{
    RegisterSqliteDecode(handle);
    return SQLITE_OK;
}
