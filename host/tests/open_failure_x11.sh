#!/bin/bash
# A file no filter reads, chosen through ViewerHost's File > Open in a real X server, is refused with
# a message box that names the file and says why; Return closes the box and the program goes on.
# usage: open_failure_x11.sh VIEWERHOST
# With LUMEN_TEST_PICTURES the screenshot of the box is kept there.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
host=$1
. "$(dirname "$0")/viewer_host_x11_lib.sh"
noise="$work/noise.dat"
head -c 300 /dev/zero | tr '\0' '\1' >"$noise"
start_viewer_host
eval "$(xdotool getwindowgeometry --shell "$window")"

open_through_file_menu "$noise"

wait_window PanorelServer 1 || fail "a file no filter reads gives no message box"
box=$(xdotool search --onlyvisible --name '^PanorelServer$' | head -1)
sleep 0.5
import -window root "$work/open_failure.png"
[ -n "${LUMEN_TEST_PICTURES:-}" ] && mkdir -p "$LUMEN_TEST_PICTURES" && cp "$work/open_failure.png" "$LUMEN_TEST_PICTURES/viewer_host_open_failure.png"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_window PanorelServer 0 || fail "Return leaves the message box open"
kill -0 "$host_pid" 2>/dev/null || fail "ViewerHost ended after the refused file"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
host_pid=
echo "ok"
