#pragma once

#include <QString>

// The big content tables, made once and kept between runs in a cache folder: the one that
// DICTVIEW_BENCH_CACHE names, else dictview-bench under ${XDG_CACHE_HOME:-$HOME/.cache}.
// Each file's name holds the tables' shape version and seed, so a change of either makes
// new files; old ones are left for the user to delete.
namespace BigTables {

// The file holding BenchDictionary::BigTableName(rows), made first (with the base it comes
// from) when the cache lacks it; empty when it cannot be made. Says what it made, in how
// long, and how much disk it takes.
QString Path(int rows, unsigned seed);

} // namespace BigTables
