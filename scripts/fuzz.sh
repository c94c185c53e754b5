#!/usr/bin/env bash
# Fuzzes the game's bitmap decode path for SECONDS (default 60): libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer feeds it one file's
# bytes at a time, and every input must keep the read properties of
# tests/fuzz/DecodeProperties.h.
#
#   scripts/fuzz.sh [SECONDS] [--fuzzer PROGRAM] [--work DIR]
#                   [--pictures DIR] [--bmpsuite DIR]
#
# Without --fuzzer it builds the target with clang++-14 into build-fuzz/, and
# without --pictures the shipped picture set as well. Seeds: the shipped
# pictures, the BMP suite beside the repository and tests/fuzz/regressions.
# In the work folder (default build-fuzz/run) corpus/ collects the inputs
# found so far, so a later run goes on from there, and findings/ the inputs
# that broke a property. Turn each finding into a small file in
# tests/fuzz/regressions; the window tests replay those in every test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
    seconds=$1
    shift
fi
fuzzer=""
work="$root/build-fuzz/run"
pictures=""
bmpsuite="$root/../shared/bmpsuite"
while [ $# -gt 0 ]; do
    case $1 in
    --fuzzer) fuzzer=$2 ;;
    --work) work=$2 ;;
    --pictures) pictures=$2 ;;
    --bmpsuite) bmpsuite=$2 ;;
    *)
        echo "usage: $0 [SECONDS] [--fuzzer PROGRAM] [--work DIR] [--pictures DIR] [--bmpsuite DIR]" >&2
        exit 2
        ;;
    esac
    shift 2
done

if [ -z "$fuzzer" ]; then
    build="$root/build-fuzz"
    cmake -S "$root/tests/fuzz/target" -B "$build/target" -G Ninja \
        -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build/target" --parallel 2
    fuzzer="$build/target/bitmap-fuzzer"
fi
if [ -z "$pictures" ]; then
    build="$root/build-fuzz"
    cmake -S "$root" -B "$build/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTANDOLO_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build/game" --parallel 2 --target tandolo_pictures
    pictures="$build/game/share/tandolo/pictures"
fi

seeds=("$root/tests/fuzz/regressions" "$pictures")
if [ -d "$bmpsuite" ]; then
    seeds+=("$bmpsuite")
else
    echo "fuzz.sh: no BMP suite at $bmpsuite; seeding without it" >&2
fi
mkdir -p "$work/corpus" "$work/findings"

# A second is the most any read may take; the target checks that itself.
# The libFuzzer timeout only catches a read that never ends.
log="$work/last-run.log"
set +e
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" "${seeds[@]}" 2>&1 | tee "$log" |
    grep --line-buffered -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse)|^stat::|^INFO: seed corpus'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: the fuzzer stopped with status $status; the end of $log:" >&2
    tail -n 60 "$log" >&2
fi
exit "$status"
