#!/bin/bash
# The Options sheet as a person meets it in a real X server: lumenscript shows a corpus model in a
# window and leaves its dialogs to the person; xdotool opens Tools > Options, unticks "Fill polygons"
# and "Draw with simple pens" in the General page's options tree and presses OK. The screenshot of the
# sheet is kept, and the profile the control writes when it goes must hold both preferences changed.
# usage: options_sheet_x11.sh LUMENSCRIPT MODEL
# The screenshot is kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
model=$2
[ -f "$model" ] || { echo "no corpus model $model"; exit 77; }
x11_screen=1024x768x24
. "$(dirname "$0")/x11_test_lib.sh"
cat >"$work/options.txt" <<SCRIPT
LocalSource = "$model"
wait LoadComplete 60
dialogs live
locate "file-tabs"
wait file "$work/sheet-closed" 120
SCRIPT
start_host "$script_host" "$work/options.txt" 900x640

wait_for '^locate file-tabs' 900
window_origin
# Tools, then its first item, Options.
xdotool mousemove $((X + 200)) $((Y + 9)) click 1
sleep 0.5
xdotool mousemove $((X + 225)) $((Y + 32)) click 1
wait_until "xdotool search --name '^Options$'" 100
sleep 0.5
sheet=$(xdotool search --name '^Options$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$sheet")"
# The General page's tree: the check boxes of its second and third rows, then OK.
xdotool mousemove $((X + 66)) $((Y + 86)) click 1
sleep 0.3
xdotool mousemove $((X + 66)) $((Y + 104)) click 1
sleep 0.5
import -window root "$work/sheet.png"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/sheet.png" "$LUMEN_TEST_PICTURES/options_sheet.png"
fi
xdotool mousemove $((X + 207)) $((Y + 357)) click 1
wait_until "! xdotool search --name '^Options$'" 100
go_on sheet-closed
end_host
cat "$work/out.txt"
profile="$work/config/lumen/registry/HKEY_CURRENT_USER.reg"
grep -E '"(FillPolygons|UseExtPen)"' "$profile"
grep -q '"FillPolygons"=dword:00000000' "$profile" || { echo "Fill polygons was not unticked"; exit 1; }
grep -q '"UseExtPen"=dword:00000001' "$profile" || { echo "Draw with simple pens was not unticked"; exit 1; }
