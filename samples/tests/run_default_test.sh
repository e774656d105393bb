#!/usr/bin/env bash
# scripts/run.sh without a file and without a display, as README gives it: it must open the project's
# own samples, not files of a corpus beside the clone, and write their pages as PNG.
# Usage: run_default_test.sh SOURCE_DIR BUILD_DIR. Exit 77 (skipped) when the build is not the
# script's own build/ (the script builds there first, which would be a second, whole build) or
# python3-pil is missing.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$build_dir" != "$source_dir/build" ]; then
  echo "the build is not $source_dir/build: skipped"
  exit 77
fi
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "no python3-pil"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/pages"
# No corpus where the script could find one: the variable points at a folder that does not exist.
env -u DISPLAY -u WAYLAND_DISPLAY LUMEN_CORPUS_DIR="$work/no-corpus" LUMEN_RENDER_OUT="$out" \
  "$source_dir/scripts/run.sh" >"$work/run.txt" 2>&1 || { cat "$work/run.txt"; fail "run.sh failed"; }
grep -q "^run.sh: no display" "$work/run.txt" || { cat "$work/run.txt"; fail "run.sh did not say there is no display"; }
for page in house-1.png house-elevation-1.png; do
  grep -qx "page 1: $out/$page" "$work/run.txt" || { cat "$work/run.txt"; fail "no line for $page"; }
done
[ "$(ls "$out")" = "$(printf 'house-1.png\nhouse-elevation-1.png')" ] || fail "other pages written: $(ls "$out")"
# The pictures show the samples: the model's red faces, and the wall's and the door's fills of the
# drawing (F0E6C8 and B0703C in samples/house-elevation.vdx).
/usr/bin/python3 - "$out" <<'PY' || fail "the pages do not show the samples"
import sys
from PIL import Image
out = sys.argv[1]
model = Image.open(f"{out}/house-1.png").convert("RGB")
red = sum(1 for (r, g, b) in model.getdata() if r > 120 and g < 40 and b < 40) / (model.width * model.height)
drawing = Image.open(f"{out}/house-elevation-1.png").convert("RGB")
colours = set(drawing.getdata())
print(f"model: {red:.0%} red; drawing: wall fill {(0xF0, 0xE6, 0xC8) in colours}, door {(0xB0, 0x70, 0x3C) in colours}")
sys.exit(0 if red > 0.1 and (0xF0, 0xE6, 0xC8) in colours and (0xB0, 0x70, 0x3C) in colours else 1)
PY
echo "run.sh wrote the pages of both samples"
