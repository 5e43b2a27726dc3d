#!/usr/bin/env bash
# Builds everything with GCC, AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite under them. A developer's check, not part of CI: the build costs several times the
# ordinary one.
#
#   scripts/sanitize.sh [ctest arguments...]      e.g. scripts/sanitize.sh -L ui
#
# Builds in build-asan (or $OVRA_SANITIZE_BUILD_DIR). Settings already in that folder's cache
# (a compiler launcher, say) are kept. Each test's output is in <build>/Testing/Temporary/.
# Leaks are reported only where the stack holds a frame of our own code
# (scripts/sanitize-lsan.supp lists what belongs to the system's libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${OVRA_SANITIZE_BUILD_DIR:-build-asan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DOVRA_SANITIZE=ON -DOVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -- -j "${OVRA_SANITIZE_BUILD_JOBS:-$(nproc)}"

# Qt's plugins are unloaded at exit, which would leave their frames unnamed in leak reports.
export QT_NO_PLUGIN_UNLOAD=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitize-lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The tests' time limits are stretched in the sanitized build itself (OVRA_SANITIZE).
ctest --test-dir "$build" --output-on-failure -j "${OVRA_SANITIZE_TEST_JOBS:-4}" "$@"
