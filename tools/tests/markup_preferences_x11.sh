#!/bin/bash
# The Markup Preferences sheet as a person meets it in a real X server: lumenscript shows a corpus
# drawing in a window, opens the sheet with its command (as Markup > Preferences does) and leaves it
# to the person; xdotool types a new signature into the General page and presses Enter for OK. The
# screenshot of the sheet is kept, and the control's Signature must be the name typed.
# usage: markup_preferences_x11.sh LUMENSCRIPT DRAWING
# The screenshot is kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
[ -f "$drawing" ] || { echo "no corpus drawing $drawing"; exit 77; }
x11_screen=1024x768x24
. "$(dirname "$0")/x11_test_lib.sh"
cat >"$work/preferences.txt" <<SCRIPT
LocalSource = "$drawing"
wait LoadComplete 60
Signature = "anna"
dialogs live
command 32797
Signature
SCRIPT
start_host "$script_host" "$work/preferences.txt" 900x640

wait_until "xdotool search --name '^Markup Preferences$'" 900
sleep 0.5
sheet=$(xdotool search --name '^Markup Preferences$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$sheet")"
# The signature edit of the General page, its text replaced.
xdotool mousemove $((X + 250)) $((Y + 69)) click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "Hanna Berg"
sleep 0.5
import -window root "$work/sheet.png"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/sheet.png" "$LUMEN_TEST_PICTURES/markup_preferences.png"
fi
xdotool key --clearmodifiers Return
wait_until "! xdotool search --name '^Markup Preferences$'" 100
end_host
cat "$work/out.txt"
grep -q '^Signature = "\?Hanna Berg"\?$' "$work/out.txt" || { echo "the signature typed did not reach the control"; exit 1; }
