#!/usr/bin/env bash
# Builds Tandolo with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# its tests with CTest.
#   scripts/test.sh            every test: logic, widgets, picture files, bell,
#                              real display, fuzzing, the Debian package
#   scripts/test.sh --quick    the everyday tier (label "quick")
# Further arguments go to ctest, e.g. scripts/test.sh -L maker.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tier=()
if [ "${1:-}" = "--quick" ]; then
    tier=(-L quick)
    shift
fi
"$root/scripts/dependencies.sh"
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDOLO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# Leaks fail a test; the suppressions name third-party allocations only.
# GCC 12's LeakSanitizer misreads glibc 2.36's record of a library's thread
# storage found through __tls_get_addr in some builds of a program, and its
# leak check then crashes at exit; the storage is scanned with the thread's
# own without that record.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Two slots more than cores: the package build takes two of its own, and
# most other tests wait on timers and windows.
ctest --test-dir "$build" --output-on-failure -j "$(($(nproc) + 2))" "${tier[@]}" "$@"
