#!/bin/bash
# The spin tool dragged with the real mouse of an X server: lumenscript shows a corpus model in a
# window, xdotool drags sideways with the spin tool chosen and lets go, and screenshots taken after the
# release must show the model still turning; a click alone afterwards, with the rotate tool chosen in
# between, must leave it still.
# usage: spin_x11.sh LUMENSCRIPT MODEL
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
model=$2
[ -f "$model" ] || { echo "no corpus model $model"; exit 77; }
. "$(dirname "$0")/x11_test_lib.sh"

cat >"$work/spin.txt" <<SCRIPT
$bare_view
LocalSource = "$model"
wait LoadComplete 60
command 33314
wait file "$work/spun" 60
command 32924
ActiveLayout
wait file "$work/seen-still" 60
SCRIPT
start_host "$script_host" "$work/spin.txt"
wait_for 'event LoadComplete' 600
sleep 0.5
window_origin

xdotool mousemove $((X + 120)) $((Y + 150)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((X + 120 + step * 8)) $((Y + 150))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
import -window root "$work/spin1.png"
sleep 0.5
import -window root "$work/spin2.png"
# Once the rotate tool has replaced the spin tool, the model stays as it is.
go_on spun
wait_for '^ActiveLayout = ' 100
sleep 0.5
import -window root "$work/still1.png"
sleep 0.5
import -window root "$work/still2.png"
go_on seen-still
end_host
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  for name in spin1 spin2 still1 still2; do cp "$work/$name.png" "$LUMEN_TEST_PICTURES/spin_x11_$name.png"; done
fi

/usr/bin/python3 - "$work" "$X" "$Y" <<'PY'
import sys
from PIL import Image, ImageChops
work, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def view(name):
    return Image.open(f"{work}/{name}.png").convert("RGB").crop((x, y, x + 400, y + 300))
def changed(a, b):
    diff = ImageChops.difference(view(a), view(b)).convert("L").point(lambda v: 255 if v > 40 else 0)
    return sum(1 for v in diff.getdata() if v) / (400 * 300)
spinning, still = changed("spin1", "spin2"), changed("still1", "still2")
print(f"changed while spinning {spinning:.4f}, after the spin {still:.4f}")
sys.exit(0 if spinning > 0.01 and still == 0 else 1)
PY
