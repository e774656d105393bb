#!/usr/bin/env bash
# Set-up, configure, build and run every test.
#   LUMEN_SANITIZE=1 scripts/test.sh   builds into build-asan/ with AddressSanitizer and UBSan instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
extra=()
if [ "${LUMEN_SANITIZE:-0}" != "0" ]; then
  build="$root/build-asan"
  extra+=(-DLUMEN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
fi
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}"
cmake --build "$build" -j "$jobs"
cd "$build"
# Twice as many tests as cores: many of them wait on a server, an X screen or a child program, and on
# two cores the whole run takes a fifth less so (the X tests wait on events, not on the clock).
ctest --output-on-failure -j "$((jobs * 2))" "$@"
