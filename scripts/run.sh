#!/usr/bin/env bash
# Set-up, build (which registers every built module), then open a document through the registered
# filters and print what it holds: scripts/run.sh [FILE]. Without a file it opens a sample of
# ../shared/corpus.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ "$#" -eq 0 ]; then
  corpus="${LUMEN_CORPUS_DIR:-$root/../shared/corpus}"
  set -- "$corpus/stl/assimp_Spider_binary.stl"
fi
exec "$build/bin/kvdump" "$@"
