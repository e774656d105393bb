#!/usr/bin/env bash
# Set-up, build, register every built module and list the registered classes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/lsclasses" "$@"
