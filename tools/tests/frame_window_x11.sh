#!/bin/bash
# The frame as a person sees it in a real X server: lumenscript opens two corpus models in a window,
# a screenshot shows the menu bar, the tool bars, two file tabs, the status bar and the page; xdotool
# clicks the Zoom In button of the Standard bar, and the next screenshot must show the model larger
# (more of the view red) while the control's zoom grew by the button's step.
# usage: frame_window_x11.sh LUMENSCRIPT MODEL OTHER_MODEL
# The screenshots are kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
first=$2
second=$3
[ -f "$first" ] && [ -f "$second" ] || { echo "no corpus models $first $second"; exit 77; }
x11_screen=1024x768x24
. "$(dirname "$0")/x11_test_lib.sh"
cat >"$work/frame.txt" <<SCRIPT
LocalSource = "$first"
wait LoadComplete 60
LocalSource = "$second"
wait LoadComplete 60
sleep 500
ZoomScale
locate "command-32774"
locate "file-tabs"
wait file "$work/clicked" 120
ZoomScale
SCRIPT
start_host "$script_host" "$work/frame.txt" 900x640

wait_for '^locate file-tabs' 900
sleep 0.5
window_origin
import -window root "$work/before.png"

read -r _ _ bx by < <(grep '^locate command-32774' "$work/out.txt")
xdotool mousemove "$bx" "$by" click 1
sleep 1.5
import -window root "$work/after.png"
go_on clicked
end_host
cat "$work/out.txt"
zooms=$(grep -o 'ZoomScale = [0-9.e-]*' "$work/out.txt" | cut -d' ' -f3 | tr '\n' ' ')
events=$(grep -c '^event FileActivate' "$work/out.txt")
echo "zoom before and after the click: $zooms; documents activated: $events"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/before.png" "$LUMEN_TEST_PICTURES/frame_window_before.png"
  cp "$work/after.png" "$LUMEN_TEST_PICTURES/frame_window_after.png"
fi
[ "$events" -ge 2 ] || { echo "the two documents were not both opened"; exit 1; }

read -r _ _ tx ty < <(grep '^locate file-tabs' "$work/out.txt")
/usr/bin/python3 - "$work/before.png" "$work/after.png" "$X" "$Y" "$WIDTH" "$HEIGHT" "$ty" $zooms <<'PY'
import sys
from PIL import Image
x, y, w, h, tabs_y = (int(v) for v in sys.argv[3:8])
zoom_before, zoom_after = float(sys.argv[8]), float(sys.argv[9])
def red_share(path):
    # The view: below the file tabs, above the bottom bars, right of the pane tabs.
    im = Image.open(path).convert("RGB").crop((x + 40, tabs_y + 20, x + w - 10, y + h - 90))
    red = sum(1 for (r, g, b) in im.getdata() if r > 100 and g < r / 2 and b < r / 2)
    return red / (im.size[0] * im.size[1])
def busy_rows(path):
    # Rows of the bars above the tabs that hold dark pixels: menu texts and the bars' icons.
    im = Image.open(path).convert("L").crop((x, y, x + w, tabs_y - 8))
    rows = 0
    for row in range(im.size[1]):
        if sum(1 for col in range(im.size[0]) if im.getpixel((col, row)) < 90) > 20:
            rows += 1
    return rows
before, after = red_share(sys.argv[1]), red_share(sys.argv[2])
bars = busy_rows(sys.argv[1])
print(f"red share before {before:.3f}, after {after:.3f}; dark rows in the bars {bars}")
ok = before > 0.02 and after > 1.3 * before and zoom_after > 1.4 * zoom_before and bars > 15
sys.exit(0 if ok else 1)
PY
