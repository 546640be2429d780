#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS [TARGET...]
#
# Runs each fuzz target of BUILD_DIR (configured with -DDICTVIEW_FUZZ=ON, all of them when
# none is named, e.g. fuzz_statement) for SECONDS, from its seed corpus in fuzz/corpus/ and
# its dictionary when it has one. New inputs go to a scratch corpus, so the repository's
# stays small; an input that breaks a property or crashes is kept as fuzz-finding-TARGET-*
# in the working directory, and the exit status is then non-zero.
set -euo pipefail

die() { echo "fuzz: $*" >&2; exit 1; }
[ $# -ge 2 ] || die "usage: fuzz.sh BUILD_DIR SECONDS [TARGET...]"
build=$1
seconds=$2
shift 2
repo=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_statement fuzz_connection_string fuzz_preset fuzz_table_name fuzz_decode)

# The preset target replaces a file on every run, and each replacement is flushed to disk:
# in shared memory that flush costs nothing, so it runs ten times as many inputs.
tmp_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_root=/dev/shm
scratch=$(mktemp -d "$tmp_root/dictview-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  [ -x "$binary" ] || die "$binary not built (cmake --build $build --target fuzz)"
  name=${target#fuzz_}
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="fuzz-finding-$target-")
  [ -f "$repo/fuzz/$name.dict" ] && options+=(-dict="$repo/fuzz/$name.dict")
  mkdir -p "$scratch/$name"
  echo "fuzz: $target for ${seconds}s"
  "$binary" "${options[@]}" "$scratch/$name" "$repo/fuzz/corpus/$name" 2>"$scratch/$name.log" \
    || { tail -n 60 "$scratch/$name.log" >&2; die "$target found a fault"; }
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$scratch/$name.log" \
    | sed "s/^/fuzz: $target /"
done
