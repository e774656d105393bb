#!/usr/bin/env bash
# Set-up, build (which registers every built module), then open a document in ViewerHost, the desktop
# program of the viewer: scripts/run.sh [FILE]... Without a file it opens the project's own samples, a
# small house as an STL model (samples/house.stl) and its front elevation as a Visio XML drawing
# (samples/house-elevation.vdx), each on a tab of its own. Where there is no display (DISPLAY and
# WAYLAND_DISPLAY unset) it says so and writes the pages as PNG files instead, through lumenrender, into
# build/render (or $LUMEN_RENDER_OUT), one line per page (the samples one after the other); options
# before the file are then the render tool's (--server URL, --size WxH, --pages LIST, --out DIR).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
samples=("$root/samples/house.stl" "$root/samples/house-elevation.vdx")
if [ "$#" -eq 0 ]; then
  set -- "${samples[@]}"
  given=0
else
  given=1
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/ViewerHost" "$@"
fi
out="${LUMEN_RENDER_OUT:-$build/render}"
echo "run.sh: no display (DISPLAY is not set): writing the pages as PNG files into $out instead"
mkdir -p "$out"
if [ "$given" -eq 1 ]; then
  exec "$build/bin/lumenrender" --out "$out" "$@"
fi
# The render tool reads one document a run.
for sample in "${samples[@]}"; do
  "$build/bin/lumenrender" --out "$out" "$sample"
done
