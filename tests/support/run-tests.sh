#!/usr/bin/env bash
# run-tests.sh BUILD_DIR [CTEST_ARGS...]
#
# Runs every CTest test in BUILD_DIR against the real servers that
# with-servers.sh starts (its header lists the environment the tests get).
# Extra arguments go to ctest (for example -L pgsql or -R Preset); the exit
# status is ctest's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: run-tests.sh BUILD_DIR [CTEST_ARGS...]" >&2; exit 1; }
build=$(cd "$1" 2>/dev/null && pwd) || { echo "run-tests: no such build directory: $1" >&2; exit 1; }
shift
command -v ctest >/dev/null || { echo "run-tests: ctest not found (run scripts/install-deps.sh)" >&2; exit 1; }
# The SQLite ODBC data source loads the program's decode, as a user's would.
export DICTVIEW_SQLITE_DECODE="$build/src/platform/dictview_sqlite_decode.so"
exec bash "$here/with-servers.sh" ctest --test-dir "$build" --output-on-failure "$@"
