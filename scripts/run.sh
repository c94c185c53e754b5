#!/usr/bin/env bash
# Builds Tandolo (release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/dependencies.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTANDOLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j "$(nproc)"
exec "$root/build-release/bin/tandolo"
