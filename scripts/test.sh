#!/usr/bin/env bash
# Builds Tandolo with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test: logic, widget, picture set, real-display and packaging tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/dependencies.sh"
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDOLO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# Leaks fail a test; the suppressions name third-party allocations only.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
