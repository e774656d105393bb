#!/bin/bash
# File > Print as a person meets it in a real X server: lumenscript opens a corpus Visio drawing in a
# window and sends File > Print with no printer chosen by the host; the print sheet opens with the
# drawing in its preview (a screenshot), Enter presses its OK button, and the drawing is printed on
# the built-in PDF printer. poppler reads the PDF back: one page, and pdftoppm's picture of it holds
# the drawing (dark pixels in the area the preview showed inked). Before OK the screenshots are read as a
# person would: on the Print page the top lines of the "Print range" and "Scale" frames run unbroken
# past their first radio buttons, and a click on the Watermark tab shows the page with the watermark
# off, all its labels greyed ("Orientation:" and "Color:" too).
# usage: print_sheet_x11.sh LUMENSCRIPT DRAWING
# The screenshot and the page picture are kept in $LUMEN_TEST_PICTURES when it names a folder.
set -u
script_host=$1
drawing=$2
[ -f "$drawing" ] || { echo "no corpus drawing $drawing"; exit 77; }
for tool in pdfinfo pdftoppm; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
source "$(dirname "$0")/x11_test_lib.sh"

# The built-in PDF printer is the default while no print system answers.
export CUPS_SERVER="$work/no-cups-here"
export LUMEN_PDF_FOLDER="$work/pdf"
mkdir -p "$LUMEN_PDF_FOLDER"
cat >"$work/print.txt" <<SCRIPT
LocalSource = "$drawing"
wait LoadComplete 60
dialogs live
command 57607
sleep 200
SCRIPT
"$script_host" --window --size 600x420 "$work/print.txt" >"$work/out.txt" 2>&1 &
host_pid=$!

sheet=
for _ in $(seq 300); do
  sheet=$(xdotool search --name '^Print$' 2>/dev/null | head -1)
  [ -n "$sheet" ] && break
  sleep 0.1
done
[ -n "$sheet" ] || { echo "no print sheet"; cat "$work/out.txt"; exit 1; }
sleep 1
import -window root "$work/sheet.png"
eval "$(xdotool getwindowgeometry --shell "$sheet")"
xdotool windowactivate --sync "$sheet" 2>/dev/null || xdotool windowfocus "$sheet"
# The Watermark tab, the third of four along the top of the sheet.
xdotool mousemove --sync $((X + WIDTH * 62 / 100)) $((Y + 22)) click 1
sleep 1
import -window root "$work/watermark.png"
xdotool key --window "$sheet" Return
end_host
cat "$work/out.txt"
[ "$host_status" -eq 0 ] || { echo "lumenscript failed ($host_status)"; exit 1; }

pdf=$(ls "$LUMEN_PDF_FOLDER"/*.pdf 2>/dev/null | head -1)
[ -n "$pdf" ] || { echo "nothing printed"; exit 1; }
pdfinfo "$pdf"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || { echo "expected one page, got $pages"; exit 1; }
pdftoppm -r 40 -png -singlefile "$pdf" "$work/page"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  cp "$work/sheet.png" "$LUMEN_TEST_PICTURES/print_sheet.png"
  cp "$work/page.png" "$LUMEN_TEST_PICTURES/print_sheet_page.png"
  cp "$work/watermark.png" "$LUMEN_TEST_PICTURES/print_sheet_watermark_x11.png"
fi
/usr/bin/python3 - "$work/sheet.png" "$work/watermark.png" "$X" "$Y" <<'PY' || exit 1
import sys
from PIL import Image
x, y = int(sys.argv[3]), int(sys.argv[4])
# The page inside the sheet, and the places of its groups and labels in pixels, for the dialog font's
# base units of 6 by 12 pixels: 9 and 22 dialog units from the sheet's corner.
page_x, page_y = x + 14, y + 33
sheet = Image.open(sys.argv[1]).convert("L")
failed = False
for name, left, top, right in (("Print range", 11, 53, 259), ("Scale", 11, 152, 259)):
    # The frame's top line: below the caption, the first row that differs from the page's background
    # at the group's right end, where no caption reaches.
    def grey(c, r):
        return sheet.getpixel((page_x + c, page_y + r))
    background = grey(right - 6, top + 2)
    row = next(r for r in range(top + 8, top + 30) if abs(grey(right - 6, r) - background) > 8)
    line = grey(right - 6, row)
    broken = sum(1 for c in range(left + 4, right - 4) if abs(grey(c, row) - line) > 8)
    print(f"{name}: frame line at row {row}, grey {line} on {background}, {broken} pixels off it")
    failed |= broken > 0
water = Image.open(sys.argv[2]).convert("L")
for name, box in (("labels", (30, 60, 115, 195)), ("Color:", (223, 170, 270, 192))):
    crop = water.crop((page_x + box[0], page_y + box[1], page_x + box[2], page_y + box[3]))
    darkest = min(crop.getdata())
    print(f"watermark page {name}: darkest pixel {darkest}")
    failed |= darkest < 100
sys.exit(1 if failed else 0)
PY
/usr/bin/python3 - "$work/sheet.png" "$work/page.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image
x, y, w, h = (int(v) for v in sys.argv[3:7])
def dark_share(im):
    px = im.convert("L").getdata()
    return sum(1 for p in px if p < 160) / len(px)
# The preview sits in the right part of the sheet's Print page: it shows the drawing.
sheet = Image.open(sys.argv[1]).crop((x + w // 2 + 20, y + 40, x + w - 20, y + h - 60))
page = Image.open(sys.argv[2])
preview_ink, page_ink = dark_share(sheet), dark_share(page)
print(f"dark share of the preview area {preview_ink:.4f}, of the printed page {page_ink:.4f}")
sys.exit(0 if preview_ink > 0.005 and page_ink > 0.002 else 1)
PY
