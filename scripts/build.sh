#!/usr/bin/env bash
# build.sh [TARGET...]
# Configures and builds a Release tree in build/ at the top of the repository: the given
# targets only (the demo needs just dictview), or everything, tests and benchmark included.
# DICTVIEW_BUILD_DIR names another tree and DICTVIEW_CMAKE_ARGS adds configure arguments,
# which win over the defaults (scripts/sanitized-test.sh builds its tree so).
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${DICTVIEW_BUILD_DIR:-build}
read -r -a extra <<<"${DICTVIEW_CMAKE_ARGS:-}"

generator=()
# Reuse whatever generator an existing tree was made with; CMake refuses a switch.
if [ ! -f "$tree/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

cmake -S . -B "$tree" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$tree" -j"$(nproc)" "${targets[@]}"
