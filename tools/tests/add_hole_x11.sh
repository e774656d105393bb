#!/bin/bash
# Add Hole in a real X server: lumenscript draws a solid area measure on a drawing and selects it;
# its element menu opens at a right click and xdotool chooses Add Hole by its key; lumenscript clicks
# the hole's corners inside the area and double-clicks the last. The element's markup then holds
# one hole of the four corners (closed: five points); the screenshots stay for people to look at.
# usage: add_hole_x11.sh LUMENSCRIPT SAMPLE_DRAWING (the tool that writes the drawing).
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import or Pillow is missing.
set -u
script_host=$1
drawing=$2
. "$(dirname "$0")/x11_test_lib.sh"

doc="$work/drawing.kvc"
"$drawing" "$doc" || { echo "the drawing could not be written"; exit 1; }

cat >"$work/hole.txt" <<SCRIPT
$bare_view
LocalSource = "$doc"
wait LoadComplete 60
MarkupColor = 0xFF0000
command 32885
mouse move 60 60
mouse click 60 60
mouse move 340 60
mouse click 340 60
mouse move 340 240
mouse click 340 240
mouse move 60 240
mouse dblclick 60 240
command 32794
mouse click 200 150
snapshot "$work/area.png"
dialogs live
mouse click 200 150 right
mouse move 150 110
mouse click 150 110
mouse move 250 110
mouse click 250 110
mouse move 250 190
mouse click 250 190
mouse move 150 190
mouse dblclick 150 190
dialogs answered
sleep 200
snapshot "$work/hole.png"
MarkupXmlData
# Saved, so that closing asks nothing.
command 32791
wait RedlineFileSaved 10
SCRIPT
start_host "$script_host" "$work/hole.txt"
wait_for "snapshot $work/area.png" 600
# The element menu opens at the right click; its Add Hole entry is chosen by its key, as a person would.
sleep 1.5
import -window root "$work/menu.png"
xdotool key --clearmodifiers a
end_host
cat "$work/out.txt"
[ "$host_status" = 0 ] || { echo "the hole run failed ($host_status)"; exit 1; }
grep -q "<Holes count='1'>" "$work/out.txt" || { echo "the element has no hole"; exit 1; }
grep -q "<Hole count='5'>" "$work/out.txt" || { echo "the hole is not the four corners clicked"; exit 1; }
if [ -n "${LUMEN_TEST_PICTURES:-}" ] && mkdir -p "$LUMEN_TEST_PICTURES"; then
  for p in area menu hole; do cp "$work/$p.png" "$LUMEN_TEST_PICTURES/add_hole_$p.png"; done
fi

exit 0
