#!/bin/bash
# Commands reach the document the user sees, in a real X server: lumenscript opens a corpus model,
# xdotool clicks into its view, then a Visio drawing opens on a second tab and xdotool clicks the
# Zoom In button: the drawing shown must grow. A third drawing opens, the second tab is shown again,
# xdotool clicks into its view and on Close, and Zoom In clicked once more must zoom the document
# shown now, which the members name.
# usage: frame_documents_x11.sh LUMENSCRIPT MODEL DRAWING OTHER_DRAWING
# The screenshots are kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
model=$2
drawing=$3
other=$4
for f in "$model" "$drawing" "$other"; do [ -f "$f" ] || { echo "no corpus file $f"; exit 77; }; done
x11_screen=1024x768x24
. "$(dirname "$0")/x11_test_lib.sh"
cat >"$work/walk.txt" <<SCRIPT
LocalSource = "$model"
wait LoadComplete 60
locate "file-tabs"
wait file "$work/view-clicked" 120
LocalSource = "$drawing"
wait LoadComplete 60
sleep 500
ZoomScale
locate "command-32774"
wait file "$work/zoomed" 120
ZoomScale
LocalSource = "$other"
wait LoadComplete 60
ActiveFile = 1
sleep 800
locate "command-32780"
wait file "$work/closed" 120
LoadedFiles
ActiveFile
ZoomScale
locate "command-32774"
wait file "$work/zoomed-again" 120
ZoomScale
SCRIPT
start_host "$script_host" "$work/walk.txt" 900x640

click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.6; }
wait_for '^locate file-tabs' 900
window_origin
read -r _ _ _ ty < <(grep '^locate file-tabs' "$work/out.txt")
view_x=$((X + WIDTH / 2)); view_y=$((ty + 150))
click_at "$view_x" "$view_y"
go_on view-clicked
wait_for '^locate command-32774' 900
read -r _ _ zx zy < <(grep '^locate command-32774' "$work/out.txt" | head -1)
click_at "$zx" "$zy"
import -window root "$work/zoomed.png"
go_on zoomed
wait_for '^locate command-32780' 900
read -r _ _ cx cy < <(grep '^locate command-32780' "$work/out.txt")
click_at "$view_x" "$view_y"
click_at "$cx" "$cy"
go_on closed
wait_until '[ "$(grep -c "^locate command-32774" "$work/out.txt")" -ge 2 ]' 900
click_at "$zx" "$zy"
import -window root "$work/after_close.png"
go_on zoomed-again
end_host
cat "$work/out.txt"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/zoomed.png" "$LUMEN_TEST_PICTURES/frame_documents_zoomed.png"
  cp "$work/after_close.png" "$LUMEN_TEST_PICTURES/frame_documents_after_close.png"
fi
[ "$host_status" -eq 0 ] || { echo "the script failed"; exit 1; }
zooms=($(grep -o '^ZoomScale = [0-9.e-]*' "$work/out.txt" | cut -d' ' -f3))
[ "${#zooms[@]}" -eq 4 ] || { echo "expected four zoom readings"; exit 1; }
grep -q '^LoadedFiles = 2' "$work/out.txt" || { echo "the middle document was not closed"; exit 1; }
/usr/bin/python3 - "${zooms[@]}" <<'PY'
import sys
z = [float(v) for v in sys.argv[1:]]
print(f"zoom of the second document before and after Zoom In: {z[0]:.4g} {z[1]:.4g}; "
      f"of the document shown after the close: {z[2]:.4g} {z[3]:.4g}")
sys.exit(0 if z[1] > 1.4 * z[0] and z[3] > 1.4 * z[2] else 1)
PY
