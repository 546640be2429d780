#!/usr/bin/env bash
# build.sh [TARGET...]
# Configures and builds a Release tree in build/ at the top of the repository: the given
# targets only (the demo needs just dictview), or everything, tests and benchmark included.
set -euo pipefail
cd "$(dirname "$0")/.."

generator=()
# Reuse whatever generator an existing tree was made with; CMake refuses a switch.
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build -j"$(nproc)" "${targets[@]}"
