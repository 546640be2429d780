#!/usr/bin/env bash
# check-demo-build.sh SOURCE_DIR
# What scripts/run-demo.sh builds on a fresh machine: the dictview target of a fresh tree
# compiles the program and its library, and not one test or benchmark source.
set -euo pipefail
source=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/dictview-demo-build.XXXXXX")
trap 'rm -rf "$tree"' EXIT
fail() { echo "check-demo-build: $*" >&2; exit 1; }

grep -q '^bash scripts/build.sh dictview$' "$source/scripts/run-demo.sh" \
  || fail "run-demo.sh does not build the dictview target alone"
cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Every command that building the target from nothing runs, without running any of them.
plan=$(ninja -C "$tree" -t commands dictview)
compiled=$(grep -o ' -c [^ ]*' <<<"$plan" | sed 's/^ -c //')
[ -n "$compiled" ] || fail "the dry run compiles nothing"
grep -q 'src/app/main.cpp' <<<"$compiled" || fail "the program's main is not compiled"
if grep -E '(^|/)(tests|bench)/' <<<"$compiled"; then
  fail "the demo build compiles the sources above"
fi
echo "check-demo-build: $(wc -l <<<"$compiled") sources, none of them a test or the benchmark"
