#!/bin/bash
# The Markup Edit dialog in a real X server: lumenscript places a blue text markup on a drawing,
# selects it and double-clicks it; xdotool types a new text into the dialog that opens, picks green
# from the colour button's popup and presses OK. The script reads the element back and the
# screenshot of the view shows the new text in green where the blue text was.
# usage: markup_edit_x11.sh LUMENSCRIPT SAMPLE_DRAWING (the tool that writes the drawing).
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
. "$(dirname "$0")/x11_test_lib.sh"

doc="$work/drawing.kvc"
"$drawing" "$doc" || { echo "the drawing could not be written"; exit 1; }

cat >"$work/edit.txt" <<SCRIPT
$bare_view
LocalSource = "$doc"
wait LoadComplete 60
MarkupColor = 0xFF0000
command 32798
type 248 "Draft"
press 1
mouse click 120 250
snapshot "$work/before.png"
command 32794
mouse click 140 258
dialogs live
mouse dblclick 140 258
snapshot "$work/edited.png"
&h = MarkupElementHandleIndex(0, 0)
MarkupElementText(&h)
MarkupElementColor(&h)
# Saved, so that closing asks nothing.
command 32791
wait RedlineFileSaved 10
SCRIPT
start_host "$script_host" "$work/edit.txt"
# The caption is composed from the translation file: "Markup", "Text", "Properties".
wait_for "dialog: Markup Text Properties" 600
sleep 0.5
dialog=$(xdotool search --name "^Markup Text Properties$" | head -1)
[ -n "$dialog" ] || { echo "no Markup Edit dialog"; cat "$work/out.txt"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
# Positions in the dialog from its 260 x 160 dialog units.
at() { echo $((DX + $1 * DWIDTH / 260)) $((DY + $2 * DHEIGHT / 160)); }
# Into the text field, all of its text replaced.
xdotool mousemove $(at 130 42) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "Approved"

# Finds the centre of the largest block of exactly one colour inside a region of the screen.
find_colour() {  # r g b x y width height
  import -window root "$work/screen.png"
  /usr/bin/python3 - "$work/screen.png" "$@" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
r, g, b, x0, y0, w, h = map(int, sys.argv[2:9])
xs, ys = [], []
for y in range(max(0, y0), min(im.height, y0 + h)):
    for x in range(max(0, x0), min(im.width, x0 + w)):
        if im.getpixel((x, y)) == (r, g, b):
            xs.append(x); ys.append(y)
if len(xs) < 20:
    sys.exit(1)
print(sum(xs) // len(xs), sum(ys) // len(ys))
PY
}
# The colour button shows the text's blue; its popup opens below it.
swatch=$(find_colour 0 0 255 "$DX" "$DY" "$DWIDTH" "$DHEIGHT") || { echo "no blue swatch in the dialog"; exit 1; }
xdotool mousemove $swatch click 1
sleep 0.5
green=$(find_colour 0 255 0 0 0 640 480) || { echo "no green cell in the colour popup"; exit 1; }
xdotool mousemove $green click 1
sleep 0.3
import -window root "$work/dialog.png"
xdotool mousemove $(at 174 147) click 1
end_host
cat "$work/out.txt"
[ "$host_status" = 0 ] || { echo "the edit run failed ($host_status)"; exit 1; }
grep -q 'MarkupElementText(.*) = "Approved"' "$work/out.txt" || { echo "the text did not change"; exit 1; }
grep -q 'MarkupElementColor(.*) = 65280' "$work/out.txt" || { echo "the colour did not change"; exit 1; }
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  cp "$work/before.png" "$LUMEN_TEST_PICTURES/markup_edit_before.png"
  cp "$work/edited.png" "$LUMEN_TEST_PICTURES/markup_edit_after.png"
  cp "$work/dialog.png" "$LUMEN_TEST_PICTURES/markup_edit_dialog.png"
fi

/usr/bin/python3 - "$work/before.png" "$work/edited.png" <<'PY'
import sys
from PIL import Image
before = Image.open(sys.argv[1]).convert("RGB")
after = Image.open(sys.argv[2]).convert("RGB")
def blue(p):
    r, g, b = p
    return b > 150 and r < 100 and g < 100
def green(p):
    r, g, b = p
    return g > 150 and r < 100 and b < 100
def count(im, box, test):
    return sum(1 for p in im.crop(box).getdata() if test(p))
# Where the text lies, in client pixels; "Approved" runs further right than "Draft".
text = (110, 235, 260, 280)
b_blue, a_blue, a_green = count(before, text, blue), count(after, text, blue), count(after, text, green)
wide = count(after, (158, 235, 260, 280), green)
print(f"text: {b_blue} blue pixels before; after {a_blue} blue and {a_green} green, {wide} green beyond the old text")
sys.exit(0 if b_blue >= 20 and a_blue == 0 and a_green >= b_blue and wide >= 10 else 1)
PY
