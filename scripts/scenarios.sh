#!/usr/bin/env bash
# scenarios.sh [FIRST-LAST] [CONFIGURATION...]
# Runs the scenario test longer than CI does: every seed from FIRST to LAST
# (default 1-200) on each configuration named (default all), in each locale the
# CTest cases use, against the servers that tests/support/with-servers.sh starts.
# Each failing seed is printed with the shortest list of steps found that still
# fails; the exit status is non-zero when any seed failed. DICTVIEW_SCENARIO_STEPS
# sets the steps per sequence, and DICTVIEW_SCENARIO_IGNORE the kinds of invariant
# to leave unchecked (comma-separated), so that a fault already known does not hide
# the others.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=${1:-1-200}
[ $# -eq 0 ] || shift
configurations=("$@")
[ ${#configurations[@]} -gt 0 ] \
  || configurations=(sqlite-rollback sqlite-wal qpsql odbc odbc-declare odbc-sqlite)

bash scripts/build.sh tst_scenarios
export DICTVIEW_SCENARIO_SEEDS=$seeds QT_QPA_PLATFORM=offscreen
# However many seeds there are, no single test function may be cut short.
export QTEST_FUNCTION_TIMEOUT=$((1000 * 1000 * 1000))
exec bash tests/support/with-servers.sh bash -c '
  status=0
  for configuration in "$@"; do
    for locale in C.UTF-8 ru_RU.UTF-8 de_DE.UTF-8; do
      echo "== $configuration, $locale"
      DICTVIEW_SCENARIO_CONFIG=$configuration LANG=$locale LC_ALL=$locale \
        build/tests/scenarios/tst_scenarios || status=1
    done
  done
  exit $status' scenarios "${configurations[@]}"
