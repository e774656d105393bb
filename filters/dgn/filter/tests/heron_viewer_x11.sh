#!/bin/bash
# ViewerHost in a real X server with a V8 design file: the drawing's filled ellipses show in their
# colours, and Options > Vector Layers lists the drawing's levels with their colours (the level
# "ELLIPSE" orange). Screenshots of the whole screen (ImageMagick's import) are read by Pillow; with
# LUMEN_TEST_PICTURES they are kept there.
# usage: heron_viewer_x11.sh VIEWERHOST DRAWING
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import, Pillow or the corpus is missing.
set -u
host=$1
drawing=$(readlink -f "$2")
[ -f "$drawing" ] || { echo "no corpus drawing $2"; exit 77; }
. "$(dirname "$0")/../../../../host/tests/viewer_host_x11_lib.sh"
start_viewer_host "$drawing"
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root "$work/drawing.png"
menu 170 Down Return   # Options > Vector Layers
dialog=
for _ in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --name '^Layers$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "Options > Vector Layers shows no Layers dialog"
sleep 0.5
import -window root "$work/layers.png"
layers=$(xdotool getwindowgeometry --shell "$dialog" | tr '\n' ' ')
xdotool key Escape
kill "$host_pid"
wait "$host_pid" 2>/dev/null
host_pid=
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  for f in drawing layers; do cp "$work/$f.png" "$LUMEN_TEST_PICTURES/heron_viewer_$f.png"; done
fi
eval "$(echo "$layers" | sed 's/\([A-Z]*\)=/D\1=/g')"
/usr/bin/python3 - "$work" "$X" "$Y" "$WIDTH" "$HEIGHT" "$DX" "$DY" "$DWIDTH" "$DHEIGHT" <<'PY'
import sys
from PIL import Image
work, x, y, w, h, dx, dy, dw, dh = sys.argv[1], *map(int, sys.argv[2:])
def share(im, colour):
    pixels = list(im.getdata())
    return sum(1 for p in pixels if all(abs(a - b) < 8 for a, b in zip(p, colour))) / len(pixels)
drawing = Image.open(f"{work}/drawing.png").convert("RGB").crop((x, y, x + w, y + h))
orange, cyan = share(drawing, (255, 127, 0)), share(drawing, (0, 255, 255))
print(f"drawing: orange {orange:.3f}, cyan {cyan:.3f} of the window")
# The level ELLIPSE is listed with its colour: an orange swatch inside the dialog.
dialog = Image.open(f"{work}/layers.png").convert("RGB").crop((dx, dy, dx + dw, dy + dh))
swatch = share(dialog, (255, 127, 0)) * dw * dh
print(f"layers dialog {dw}x{dh}: {swatch:.0f} orange pixels")
sys.exit(0 if orange > 0.01 and cyan > 0.01 and swatch > 200 else 1)
PY
