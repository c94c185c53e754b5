#!/usr/bin/env bash
# Fuzzes a decode path for SECONDS (default 60): libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer feeds it one file's bytes at
# a time, and every input must keep the path's properties.
#   bitmap (default): the game's bitmaps, tests/fuzz/DecodeProperties.h
#   photo: the picture maker's photos as its photo reader decodes them,
#          tests/fuzz/PhotoFuzzer.cpp
#   name: the game's reader of the places' spoken names,
#         tests/fuzz/NameFuzzer.cpp
#
#   scripts/fuzz.sh [SECONDS] [--target bitmap|photo|name] [--fuzzer PROGRAM]
#                   [--work DIR] [--pictures DIR] [--bmpsuite DIR]
#
# Without --fuzzer it builds the targets with clang++-14 into build-fuzz/, and
# for the bitmaps without --pictures the shipped picture set as well. Seeds:
# for the bitmaps the shipped pictures, the BMP suite beside the repository
# and tests/fuzz/regressions; for the photos tests/fuzz/photo-seeds and
# tests/fuzz/photo-regressions; for the names tests/fuzz/name-seeds. In the
# work folder (default build-fuzz/run, build-fuzz/run-photo or
# build-fuzz/run-name) corpus/ collects the inputs found
# so far, so a later run goes on from there, and findings/ the inputs that
# broke a property. Turn each finding into a small file in the regressions
# folder, made by its make.py for the photos; the tests replay those in every
# test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
    seconds=$1
    shift
fi
target=bitmap
fuzzer=""
work=""
pictures=""
bmpsuite="$root/../shared/bmpsuite"
while [ $# -gt 0 ]; do
    case $1 in
    --target) target=$2 ;;
    --fuzzer) fuzzer=$2 ;;
    --work) work=$2 ;;
    --pictures) pictures=$2 ;;
    --bmpsuite) bmpsuite=$2 ;;
    *)
        echo "usage: $0 [SECONDS] [--target bitmap|photo|name] [--fuzzer PROGRAM] [--work DIR]" \
            "[--pictures DIR] [--bmpsuite DIR]" >&2
        exit 2
        ;;
    esac
    shift 2
done

case $target in
bitmap) work=${work:-$root/build-fuzz/run} ;;
photo) work=${work:-$root/build-fuzz/run-photo} ;;
name) work=${work:-$root/build-fuzz/run-name} ;;
*)
    echo "fuzz.sh: no target $target (bitmap, photo or name)" >&2
    exit 2
    ;;
esac

if [ -z "$fuzzer" ]; then
    build="$root/build-fuzz"
    cmake -S "$root/tests/fuzz/target" -B "$build/target" -G Ninja \
        -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build/target" --parallel 2
    fuzzer="$build/target/$target-fuzzer"
fi
limits=()
if [ "$target" = photo ]; then
    seeds=("$root/tests/fuzz/photo-seeds" "$root/tests/fuzz/photo-regressions")
    # The photo reader's bound on memory; past it the reader is ended, so an
    # input that needs more is a finding. A photo takes at most a few
    # seconds, and the target checks each read's processor time itself. Inputs
    # stay small, so that the fuzzer tries many; the large regression files
    # are read whole by the maker's tests.
    limits=(-malloc_limit_mb=1536 -rss_limit_mb=2560 -max_len=32768)
    # An input is read three times, each read allowed the target's bound of
    # processor time; the wall-clock timeout lies well above their sum, so
    # that a niced run on a busy machine stops only for a read that hangs.
    timeout=60
elif [ "$target" = name ]; then
    seeds=("$root/tests/fuzz/name-seeds")
    # A name file is checked in microseconds; inputs of a few kilobytes
    # reach every chunk layout, the limits themselves are the unit tests'.
    limits=(-rss_limit_mb=2048 -max_len=8192)
    timeout=10
else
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
    limits=(-rss_limit_mb=2048)
    timeout=10
fi
mkdir -p "$work/corpus" "$work/findings"

# The targets check each read's processor time themselves; the libFuzzer
# timeout only catches a read that never ends.
log="$work/last-run.log"
set +e
"$fuzzer" -max_total_time="$seconds" -timeout="$timeout" "${limits[@]}" \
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
