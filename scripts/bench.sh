#!/usr/bin/env bash
# bench.sh [MEASUREMENT...]
# Builds the Release tree and runs the benchmark, with a throwaway PostgreSQL server and
# ODBC data source started for its server measurements (tests/support/with-servers.sh).
# Naming measurements (open, enter, find, check, f5, first-rows, freeze, jump, memory,
# server) runs only those; "huge" runs the lines on big tables on 100,000,000 rows.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh dictview_bench
# The servers' wrapper gives the run a private home; the big tables' cache is the user's.
export DICTVIEW_BENCH_CACHE="${DICTVIEW_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dictview-bench}"
exec bash tests/support/with-servers.sh build/bench/dictview_bench "$@"
