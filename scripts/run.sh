#!/usr/bin/env bash
# Set-up, build (which registers every built module), then open a document in ViewerHost, the desktop
# program of the viewer: scripts/run.sh [FILE]... Without a file it opens an STL model of the sample
# corpus (../shared/corpus, or $LUMEN_CORPUS_DIR). Where there is no display (DISPLAY and WAYLAND_DISPLAY
# unset) it says so and writes the pages as PNG files instead, through lumenrender, into build/render
# (or $LUMEN_RENDER_OUT), one line per page; options before the files are then the render tool's
# (--server URL, --size WxH, --pages LIST, --out DIR).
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
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/ViewerHost" "$@"
fi
out="${LUMEN_RENDER_OUT:-$build/render}"
echo "run.sh: no display (DISPLAY is not set): writing the pages as PNG files into $out instead"
mkdir -p "$out"
exec "$build/bin/lumenrender" --out "$out" "$@"
