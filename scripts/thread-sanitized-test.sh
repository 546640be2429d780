#!/usr/bin/env bash
# Builds build-tsan/ with clang and ThreadSanitizer, and in it only the tests labelled threads
# (the loads' threads, the count, the spill writer, the hand-over), then runs them against the
# real servers. A race, a lock-order inversion or a thread leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=build-tsan
export DICTVIEW_BUILD_DIR=$tree
export DICTVIEW_CMAKE_ARGS="${DICTVIEW_CMAKE_ARGS:-} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DDICTVIEW_TSAN=ON"
# Only the programs of the tests labelled threads (the target thread_tests gathers them).
bash scripts/build.sh thread_tests

# Suppressions name third-party code only; see the file for each one's reason.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/support/thread-sanitizer.supp"
export TSAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
# Qt's own event loop, not GLib's: GLib's frames then stand only in GLib's threads.
export QT_NO_GLIB=1
exec bash tests/support/run-tests.sh "$tree" -L threads
