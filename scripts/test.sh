#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test
# with PostgreSQL, the ODBC data source and the keyring started for them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh
exec bash tests/support/run-tests.sh build "$@"
