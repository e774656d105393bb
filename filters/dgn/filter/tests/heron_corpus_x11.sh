#!/bin/bash
# Every DGN file of the corpus, V7 and V8, opened in ViewerHost in a real X server as a person opens
# it: the program stays up, its window shows the drawing's page (white paper, not a page painted
# black), and a screenshot per file is kept in LUMEN_TEST_PICTURES when that is set.
# usage: heron_corpus_x11.sh VIEWERHOST CORPUS_DGN_FOLDER
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import, Pillow or the corpus is missing.
set -u
host=$1
folder=$(readlink -f "$2")
ls "$folder"/*.dgn >/dev/null 2>&1 || { echo "no corpus drawings in $2"; exit 77; }
. "$(dirname "$0")/../../../../host/tests/viewer_host_x11_lib.sh"
status=0
for drawing in "$folder"/*.dgn; do
  name=$(basename "$drawing" .dgn)
  start_viewer_host "$drawing"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/$name.png"
  if ! kill -0 "$host_pid" 2>/dev/null; then
    echo "$name: ViewerHost ended"; cat "$work/out.txt"; status=1
  fi
  kill "$host_pid" 2>/dev/null
  wait "$host_pid" 2>/dev/null
  host_pid=
  # The page area of the view: below the bars, right of the panes' tabs, above the markup list.
  /usr/bin/python3 - "$work/$name.png" "$X" "$Y" "$WIDTH" "$HEIGHT" "$name" <<'PY' || status=1
import sys
from PIL import Image
path, x, y, w, h, name = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
view = Image.open(path).convert("RGB").crop((x + 30, y + 110, x + w - 10, y + h - 80))
pixels = list(view.getdata())
white = sum(1 for p in pixels if min(p) > 245) / len(pixels)
black = sum(1 for p in pixels if max(p) < 10) / len(pixels)
print(f"{name}: white {white:.2f}, black {black:.2f} of the view")
sys.exit(0 if white > 0.2 and black < 0.6 else 1)
PY
  [ -n "${LUMEN_TEST_PICTURES:-}" ] && mkdir -p "$LUMEN_TEST_PICTURES" && cp "$work/$name.png" "$LUMEN_TEST_PICTURES/heron_corpus_$name.png"
done
exit $status
