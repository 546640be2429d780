#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test
# with PostgreSQL, the ODBC data source and the keyring started for them.
# Without arguments it then also fuzzes the parsers and runs the suite again
# under sanitizers (scripts/sanitized-test.sh) and the tests that run threads
# under ThreadSanitizer (scripts/thread-sanitized-test.sh), as CI does; with arguments
# (given to ctest) it is a quick, focused run of the Release tree only.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh
if [ $# -gt 0 ]; then
  exec bash tests/support/run-tests.sh build "$@"
fi
bash tests/support/run-tests.sh build
bash scripts/sanitized-test.sh
exec bash scripts/thread-sanitized-test.sh
