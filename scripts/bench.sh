#!/usr/bin/env bash
# Builds the benchmark programs of bench/ into build-bench/ and runs them.
#   scripts/bench.sh                  builds and lists the benchmark programs
#   scripts/bench.sh PROGRAM [ARG]... builds and runs one (control_view_bench, raster_save_bench, ...)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DLUMEN_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ $# -eq 0 ]; then
  find "$build/bin" -maxdepth 1 -name '*_bench' -printf '%f\n' | sort
  exit 0
fi
program=$1
shift
exec "$build/bin/$program" "$@"
