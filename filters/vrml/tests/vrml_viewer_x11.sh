#!/bin/bash
# ViewerHost in a real X server opens every VRML file of the corpus (VRML 1.0 and VRML97, gzipped
# ones among them) and its 3D view shows the model: a share of the view's pixels stand out from the
# page's background shading, row by row. Models of known colours show them (the red and yellow chairs
# of ce_proto_nested, the green land of ce_forest_blender2, the blue limbs of MotionCaptureROM), and
# the white text of ce_text_asciitext shows dark on the white page. Screenshots of the whole screen
# (ImageMagick's import) are read by Pillow; with LUMEN_TEST_PICTURES they are kept there.
# usage: vrml_viewer_x11.sh VIEWERHOST CORPUS_DIR
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import, Pillow or the corpus is missing.
set -u
host=$1
corpus=$(readlink -f "$2")
ls "$corpus"/vrml1/*.wrl* "$corpus"/vrml97/*.[wW][rR][lL]* >/dev/null 2>&1 || { echo "no VRML corpus in $2"; exit 77; }
. "$(dirname "$0")/../../../host/tests/viewer_host_x11_lib.sh"
names=()
for file in "$corpus"/vrml1/*.wrl* "$corpus"/vrml97/*.[wW][rR][lL]*; do
  name=$(basename "$file")
  name=${name%%.*}
  echo "opening $name"
  start_viewer_host "$file"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/$name.png"
  echo "$name $X $Y $WIDTH $HEIGHT" >>"$work/windows.txt"
  kill "$host_pid"
  wait "$host_pid" 2>/dev/null
  host_pid=
  names+=("$name")
done
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  for name in "${names[@]}"; do cp "$work/$name.png" "$LUMEN_TEST_PICTURES/vrml_viewer_$name.png"; done
fi
/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
work = sys.argv[1]
def view_of(name, x, y, w, h):
    # The middle of the window: inside the view, clear of the bars and panes around it.
    return Image.open(f"{work}/{name}.png").convert("RGB").crop((x + w // 8, y + h // 5, x + w * 7 // 8, y + h * 4 // 5))
def standing_out(view):
    # The background is shaded by rows: a pixel stands out when it differs from its row's median.
    w, h = view.size
    px = view.load()
    count = 0
    for j in range(h):
        row = sorted((px[i, j] for i in range(w)), key=sum)
        median = row[w // 2]
        count += sum(1 for i in range(w) if sum(abs(a - b) for a, b in zip(px[i, j], median)) > 60)
    return count / (w * h)
def share(view, test):
    pixels = list(view.getdata())
    return sum(1 for p in pixels if test(*p)) / len(pixels)
colour_checks = {
    "ce_proto_nested": ("red", lambda r, g, b: r > 120 and g < 60 and b < 60),
    "ce_forest_blender2": ("green", lambda r, g, b: g > 120 and r < g - 40 and b < g - 40),
    "assimp_MotionCaptureROM": ("blue", lambda r, g, b: b > 100 and r < 60 and g < 60),
    "ce_text_asciitext": ("dark text", lambda r, g, b: r + g + b < 150),
}
failed = 0
for line in open(f"{work}/windows.txt"):
    name, x, y, w, h = line.split()
    view = view_of(name, int(x), int(y), int(w), int(h))
    model = standing_out(view)
    ok = model > 0.003
    text = f"{name}: {model:.3f} of the view shows the model"
    if name in colour_checks:
        what, test = colour_checks[name]
        part = share(view, test)
        ok = ok and part > 0.001
        text += f", {what} {part:.4f}"
    print(("" if ok else "FAILED ") + text)
    failed += not ok
count = sum(1 for _ in open(f"{work}/windows.txt"))
print(f"{count} files, {failed} failed")
sys.exit(1 if failed or count < 15 else 0)
PY
