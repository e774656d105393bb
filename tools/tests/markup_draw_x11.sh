#!/bin/bash
# Markups drawn with the real mouse of an X server and read back: lumenscript shows a drawing in a
# window, xdotool draws a rectangle and a freehand stroke and places a text with the markup tools,
# the script saves the markup; a second run opens the same drawing, and the screenshot of its window
# shows the three markups where they were drawn.
# usage: markup_draw_x11.sh LUMENSCRIPT DRAWING, where DRAWING is a file or the sample_drawing tool,
# which then writes the drawing (a page of a content stream).
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
. "$(dirname "$0")/x11_test_lib.sh"

# The markup file goes beside the drawing: a copy of its own in the scratch folder.
# A program without an extension writes the drawing; the extension is the file name's, not a folder's.
name=${drawing##*/}
if [ -x "$drawing" ] && [ ! -d "$drawing" ] && [ "${name##*.}" = "$name" ]; then
  doc="$work/drawing.kvc"
  "$drawing" "$doc" || { echo "the drawing could not be written"; exit 1; }
else
  doc="$work/drawing.${name##*.}"
  cp "$drawing" "$doc"
fi

# First run: the tools are chosen by their commands, as the markup bar's buttons send them; each
# phase waits until the driver here says that xdotool has done its part.
cat >"$work/draw.txt" <<SCRIPT
$bare_view
LocalSource = "$doc"
wait LoadComplete 60
MarkupColor = 0xFF0000
command 32853
snapshot "$work/phase1.png"
wait file "$work/rectangle-drawn" 60
command 32799
snapshot "$work/phase2.png"
wait file "$work/stroke-drawn" 60
command 32798
type 248 "Checked"
press 1
snapshot "$work/phase3.png"
wait file "$work/text-placed" 60
command 32791
wait RedlineFileSaved 10
snapshot "$work/drawn.png"
SCRIPT
start_host "$script_host" "$work/draw.txt"
wait_for "snapshot $work/phase1.png" 600
sleep 0.5
window_origin
# The open rectangle: a click at each corner.
xdotool mousemove $((X + 80)) $((Y + 60)) click 1
sleep 0.2
xdotool mousemove $((X + 180)) $((Y + 100))
sleep 0.2
xdotool mousemove $((X + 280)) $((Y + 140)) click 1
go_on rectangle-drawn
wait_for "snapshot $work/phase2.png" 100
sleep 0.3
# The freehand stroke, dragged below the rectangle.
xdotool mousemove $((X + 80)) $((Y + 200)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + 80 + step * 25)) $((Y + 200 + (step % 2) * 20))
  sleep 0.05
done
xdotool mouseup 1
go_on stroke-drawn
wait_for "snapshot $work/phase3.png" 100
sleep 0.3
# The text: its dialog takes "Checked" and OK from the script.
xdotool mousemove $((X + 120)) $((Y + 250)) click 1
wait_for "dialog: " 100
go_on text-placed
end_host
cat "$work/out.txt"
[ "$host_status" = 0 ] || { echo "the drawing run failed ($host_status)"; exit 1; }
grep -q 'event RedlineFileSaved' "$work/out.txt" || { echo "no RedlineFileSaved"; exit 1; }

# Second run: the same drawing, its markup read back from the file beside it.
cat >"$work/show.txt" <<SCRIPT
$bare_view
LocalSource = "$doc"
wait LoadComplete 60
MarkupUsers
wait file "$work/shown" 60
SCRIPT
start_host "$script_host" "$work/show.txt"
wait_for 'MarkupUsers = ' 600
sleep 1
window_origin
import -window root "$work/shown.png"
go_on shown
end_host
cat "$work/out.txt"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  cp "$work/drawn.png" "$LUMEN_TEST_PICTURES/markup_drawn.png"
  cp "$work/shown.png" "$LUMEN_TEST_PICTURES/markup_shown.png"
fi

/usr/bin/python3 - "$work/drawn.png" "$work/shown.png" "$X" "$Y" <<'PY'
import sys
from PIL import Image
drawn = Image.open(sys.argv[1]).convert("RGB")
x0, y0 = int(sys.argv[3]), int(sys.argv[4])
shown = Image.open(sys.argv[2]).convert("RGB").crop((x0, y0, x0 + drawn.width, y0 + drawn.height))
def blue(p):
    r, g, b = p
    return b > 150 and r < 100 and g < 100
# The page is red; a freehand stroke is drawn in the page's background colour, white here.
def white(p):
    return min(p) > 200
def count(im, box, test):
    region = im.crop(box)
    return sum(1 for p in region.getdata() if test(p))
# Where each markup was drawn, in client pixels (the window's size is the client's: no frame).
places = {
    "rectangle, top edge": ((90, 55, 270, 65), blue),
    "rectangle, left edge": ((75, 70, 85, 130), blue),
    "freehand stroke": ((90, 195, 270, 225), white),
    "text": ((115, 240, 200, 275), blue),
}
ok = True
for name, (box, test) in places.items():
    a, b = count(drawn, box, test), count(shown, box, test)
    print(f"{name}: {a} pixels when drawn, {b} when read back")
    if a < 20 or b < 20 or b < a / 2:
        ok = False
# Away from the markups the window shows no markup colour.
quiet = count(shown, (300, 160, 370, 190), lambda p: blue(p) or white(p))
print(f"no markup: {quiet} markup pixels")
ok = ok and quiet == 0
sys.exit(0 if ok else 1)
PY
