#!/bin/bash
# The Options sheet as a person meets it in a real X server: lumenscript shows a corpus model in a
# window and leaves its dialogs to the person; xdotool opens Tools > Options, unticks "Fill polygons"
# and "Draw with simple pens" in the General page's options tree and presses OK. The screenshot of the
# sheet is kept, and the profile the control writes when it goes must hold both preferences changed.
# usage: options_sheet_x11.sh LUMENSCRIPT MODEL
# The screenshot is kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when xvfb-run, xdotool or ImageMagick's import is missing.
set -u
script_host=$1
model=$2
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
[ -f "$model" ] || { echo "no corpus model $model"; exit 77; }

if [ -z "${LUMEN_IN_XVFB:-}" ]; then
  LUMEN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
host_pid=
trap '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
cat >"$work/options.txt" <<SCRIPT
LocalSource = "$model"
wait LoadComplete 60
dialogs live
locate "file-tabs"
sleep 12000
SCRIPT
"$script_host" --window --size 900x640 "$work/options.txt" >"$work/out.txt" 2>&1 &
host_pid=$!

wait_for() {  # a command that succeeds, tenths of a second
  for _ in $(seq "$2"); do
    eval "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; cat "$work/out.txt"; exit 1
}
wait_for "grep -q '^locate file-tabs' '$work/out.txt'" 900
window=$(xdotool search --name '^lumenscript$' | head -1)
[ -n "$window" ] || { echo "no lumenscript window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# Tools, then its first item, Options.
xdotool mousemove $((X + 200)) $((Y + 9)) click 1
sleep 0.5
xdotool mousemove $((X + 225)) $((Y + 32)) click 1
wait_for "xdotool search --name '^Options$'" 100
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
wait_for "! xdotool search --name '^Options$'" 100
wait "$host_pid"
host_pid=
cat "$work/out.txt"
profile="$work/config/lumen/registry/HKEY_CURRENT_USER.reg"
grep -E '"(FillPolygons|UseExtPen)"' "$profile"
grep -q '"FillPolygons"=dword:00000000' "$profile" || { echo "Fill polygons was not unticked"; exit 1; }
grep -q '"UseExtPen"=dword:00000001' "$profile" || { echo "Draw with simple pens was not unticked"; exit 1; }
