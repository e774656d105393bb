#!/bin/bash
# A zoom window dragged with the real mouse of an X server: lumenscript shows a corpus model in a window,
# xdotool drags a rectangle over the model's body in the zoom-window mode, and screenshots of the
# whole screen before and after must show the model larger (more of the window red).
# usage: zoom_window_x11.sh LUMENSCRIPT MODEL
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
model=$2
[ -f "$model" ] || { echo "no corpus model $model"; exit 77; }
. "$(dirname "$0")/x11_test_lib.sh"

cat >"$work/zoom.txt" <<SCRIPT
$bare_view
LocalSource = "$model"
wait LoadComplete 60
ZoomScale
SetMouseActionType(1, 0, 0)
wait file "$work/dragged" 60
ZoomScale
SCRIPT
start_host "$script_host" "$work/zoom.txt"
wait_for 'event LoadComplete' 600
sleep 0.5
window_origin
import -window root "$work/before.png"

# The model's body lies right of the window's middle; the drag goes corner to corner over it.
xdotool mousemove $((X + 170)) $((Y + 100)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((X + 170 + step * 24)) $((Y + 100 + step * 18))
  sleep 0.05
done
xdotool mouseup 1
sleep 1
import -window root "$work/after.png"
go_on dragged
end_host
zooms=$(grep -o 'ZoomScale = [0-9.e-]*' "$work/out.txt" | cut -d' ' -f3 | tr '\n' ' ')
echo "zoom before and after: $zooms"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  cp "$work/before.png" "$LUMEN_TEST_PICTURES/zoom_window_before.png"
  cp "$work/after.png" "$LUMEN_TEST_PICTURES/zoom_window_after.png"
fi

/usr/bin/python3 - "$work/before.png" "$work/after.png" "$X" "$Y" $zooms <<'PY'
import sys
from PIL import Image
x, y = int(sys.argv[3]), int(sys.argv[4])
def red_share(path):
    im = Image.open(path).convert("RGB").crop((x, y, x + 400, y + 300))
    red = sum(1 for (r, g, b) in im.getdata() if r > 100 and g < r / 2 and b < r / 2)
    return red / (400 * 300)
before, after = red_share(sys.argv[1]), red_share(sys.argv[2])
print(f"red share before {before:.3f}, after {after:.3f}")
# The body fills most of the rectangle, and the rectangle now fills the view.
zoom_before, zoom_after = float(sys.argv[5]), float(sys.argv[6])
sys.exit(0 if before > 0.05 and after > 2 * before and zoom_after > 2 * zoom_before else 1)
PY
