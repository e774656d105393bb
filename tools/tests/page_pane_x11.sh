#!/bin/bash
# The page list pane as a person sees it in a real X server: lumenscript opens a corpus Visio drawing
# in a window, xdotool clicks the page list's tab at the frame's left edge, and the pane that slides
# out must show the thumbnail of the drawing's page (drawn pixels inside the thumbnail's frame, not
# the placeholder's words on white).
# usage: page_pane_x11.sh LUMENSCRIPT DRAWING
# The screenshot is kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when xvfb-run, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
[ -f "$drawing" ] || { echo "no corpus drawing $drawing"; exit 77; }
. "$(dirname "$0")/x11_test_lib.sh"

cat >"$work/pages.txt" <<SCRIPT
LocalSource = "$drawing"
wait LoadComplete 60
sleep 300
locate "pane-tab-32846"
sleep 6000
SCRIPT
"$script_host" --window --size 600x440 "$work/pages.txt" >"$work/out.txt" 2>&1 &
host_pid=$!
wait_for '^locate pane-tab-32846' 900
window_origin
read -r _ _ px py < <(grep '^locate pane-tab-32846' "$work/out.txt")
xdotool mousemove "$px" "$py" click 1
sleep 1.5
import -window root "$work/pages.png"
end_host
cat "$work/out.txt"
[ "$host_status" -eq 0 ] || { echo "the script host failed"; exit 1; }
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/pages.png" "$LUMEN_TEST_PICTURES/page_pane.png"
fi

/usr/bin/python3 - "$work/pages.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image
x, y, w, h = (int(v) for v in sys.argv[2:6])
im = Image.open(sys.argv[1]).convert("RGB")
# The slid-out pane lies at the window's left; look for the thumbnail: a frame of dark pixels around
# a white page with drawing on it, 90 or 120 pixels wide.
region = im.crop((x, y, x + min(w, 260), y + h))
dark = [(cx, cy) for cy in range(region.size[1]) for cx in range(region.size[0])
        if sum(region.getpixel((cx, cy))) < 200]
coloured = [(cx, cy) for cy in range(region.size[1]) for cx in range(region.size[0])
            if max(region.getpixel((cx, cy))) - min(region.getpixel((cx, cy))) > 60]
white = sum(1 for p in region.getdata() if min(p) > 245)
print(f"dark pixels {len(dark)}, coloured {len(coloured)}, white {white}")
# A thumbnail is mostly white (the page) with lines drawn on it; the placeholder would be white with
# three short words only, and no pane at all would leave the region without a white block.
ok = white > 90 * 60 and len(dark) > 200
sys.exit(0 if ok else 1)
PY
