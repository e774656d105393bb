#!/usr/bin/env bash
# Set-up, build (which registers every built module), then open a document in the viewer control and
# write its pages as PNG files: scripts/run.sh [OPTIONS] [FILE]. Without a file it renders an STL model
# of the sample corpus (../shared/corpus, or $LUMEN_CORPUS_DIR) through the document engine. The files go to build/render (or $LUMEN_RENDER_OUT); the tool prints one
# line per page. Options are the render tool's (--server URL, --size WxH, --pages LIST, --out DIR).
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
out="${LUMEN_RENDER_OUT:-$build/render}"
mkdir -p "$out"
exec "$build/bin/lumenrender" --out "$out" "$@"
