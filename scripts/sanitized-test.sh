#!/usr/bin/env bash
# Builds build-sanitize/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every fuzz target for a minute, then the whole test suite once more in that tree against
# the same real servers. A finding of either fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

DICTVIEW_BUILD_DIR=build-sanitize \
  DICTVIEW_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DDICTVIEW_FUZZ=ON" \
  bash scripts/build.sh
bash scripts/fuzz.sh build-sanitize 60

# Leak checking is on by default; these make undefined behaviour fatal and reports readable.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
# The SQLite ODBC driver loads unixODBC's libodbcinst for each connection and unloads it
# after, with the cache of ini entries that the library never frees: LeakSanitizer then
# reports that cache from a library that is gone, in frames no suppression can name.
# Loaded from the start, the library stays, and its cache stays reachable.
export LD_PRELOAD=libodbcinst.so.2
exec bash tests/support/run-tests.sh build-sanitize
