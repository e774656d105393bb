#!/bin/bash
# The overview window in a real X server: lumenscript shows a corpus drawing zoomed in, the overview
# shows the whole page with a red frame around the part the view shows, and xdotool drags that frame.
# Screenshots before and after must show the frame moved by the drag and the main view scrolled
# over the drawing.
# usage: overview_drag_x11.sh LUMENSCRIPT DRAWING
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
[ -f "$drawing" ] || { echo "no corpus drawing $drawing"; exit 77; }
. "$(dirname "$0")/x11_test_lib.sh"

cat >"$work/overview.txt" <<SCRIPT
$bare_view
LocalSource = "$drawing"
wait LoadComplete 60
sleep 300
Zoom(1)
Zoom(4)
Zoom(4)
Zoom(4)
sleep 300
BirdseyeEnable = 1
sleep 300
BirdseyeEnable
wait file "$work/dragged" 120
SCRIPT
start_host "$script_host" "$work/overview.txt"
wait_for '^BirdseyeEnable' 900
window_origin
host_x=$X host_y=$Y
overview=$(window_by_role lumen-overview)
[ -n "$overview" ] || { echo "no overview window"; cat "$work/out.txt"; exit 1; }
xdotool windowmove "$overview" 420 20
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$overview")"
ov_x=$X ov_y=$Y ov_w=$WIDTH ov_h=$HEIGHT
import -window root "$work/before.png"

# The frame's box in the overview, from the screenshot.
frame_box() {
  /usr/bin/python3 - "$1" "$ov_x" "$ov_y" "$ov_w" "$ov_h" <<'PY'
import sys
from PIL import Image
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
im = Image.open(path).convert("RGB").crop((x, y, x + w, y + h))
red = [(i, j) for j in range(h) for i in range(w) if im.getpixel((i, j)) == (255, 0, 0)]
if not red:
    print("none"); sys.exit(0)
xs, ys = [p[0] for p in red], [p[1] for p in red]
print(min(xs), min(ys), max(xs), max(ys))
PY
}
read -r l t r b < <(frame_box "$work/before.png")
[ "$l" != none ] || { echo "no red frame in the overview"; exit 1; }
cx=$((ov_x + (l + r) / 2)) cy=$((ov_y + (t + b) / 2))
xdotool mousemove "$cx" "$cy" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((cx - step * 5)) $((cy - step * 4))
  sleep 0.05
done
xdotool mouseup 1
sleep 1
import -window root "$work/after.png"
go_on dragged
read -r l2 t2 r2 b2 < <(frame_box "$work/after.png")
echo "frame before: $l $t $r $b, after: $l2 $t2 $r2 $b2"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  cp "$work/before.png" "$LUMEN_TEST_PICTURES/overview_drag_before.png"
  cp "$work/after.png" "$LUMEN_TEST_PICTURES/overview_drag_after.png"
fi

/usr/bin/python3 - "$work/before.png" "$work/after.png" "$host_x" "$host_y" "$l" "$t" "$l2" "$t2" <<'PY'
import sys
from PIL import Image
before, after = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
x, y = int(sys.argv[3]), int(sys.argv[4])
l, t, l2, t2 = map(int, sys.argv[5:9])
# The frame followed the mouse (the drag went 30 left and 24 up), unless it met the page's corner.
moved = (15 <= l - l2 <= 35 or l2 <= 1) and (12 <= t - t2 <= 30 or t2 <= 1)
box = (x, y, x + 400, y + 300)
a, b = before.crop(box).getdata(), after.crop(box).getdata()
changed = sum(1 for p, q in zip(a, b) if p != q) / (400 * 300)
print(f"frame moved {l2 - l},{t2 - t}; view pixels changed {changed:.3f}")
sys.exit(0 if moved and changed > 0.02 else 1)
PY
