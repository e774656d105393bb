#!/bin/bash
# The frame while a large document loads, as a person sees it in a real X server: lumenscript adds a
# custom toolbar whose button picture it fetches from the loopback HTTP server (a 32 x 32 bitmap that
# Pillow wrote: red in its top-left 16 x 15 pixels, blue elsewhere), then opens a binary STL of 200 MB
# made here. Screenshots show the red picture on the button, and the progress bar in the status bar
# moving between two moments of the load; a click on the custom button in the middle of the load must
# fire CustomButtonPushed within 200 ms.
# usage: frame_progress_x11.sh LUMENSCRIPT LOOPBACK_SERVER
# The screenshots are kept in $LUMEN_TEST_PICTURES when it names a folder.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick's import, Pillow or numpy is missing.
set -u
script_host=$1
loopback=$2
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "no python3-numpy"; exit 77; }
. "$(dirname "$0")/x11_test_lib.sh"
server_pid=
trap '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

# The model: a plate of 4,000,000 triangles, 200,000,084 bytes; and the button's picture.
/usr/bin/python3 - "$work" <<'PY' || { echo "the fixtures could not be written"; exit 1; }
import sys
import numpy as np
from PIL import Image
work = sys.argv[1]
count, side = 4_000_000, 2000
record = np.dtype([("normal", "<f4", 3), ("v", "<f4", 9), ("attribute", "<u2")])
triangles = np.zeros(count, dtype=record)
i = np.arange(count)
x, y = (i % side).astype(np.float32), (i // side).astype(np.float32)
triangles["normal"][:, 2] = 1
triangles["v"] = np.stack([x, y, 0 * x, x + 1, y, 0 * x, x, y + 1, 0 * x], axis=1)
with open(f"{work}/big.stl", "wb") as f:
    f.write(b"binary plate".ljust(80, b" "))
    f.write(np.uint32(count).tobytes())
    triangles.tofile(f)
picture = Image.new("RGB", (32, 32), (0, 0, 255))
picture.paste((255, 0, 0), (0, 0, 16, 15))
picture.save(f"{work}/button.bmp")
PY
[ "$(stat -c %s "$work/big.stl")" = 200000084 ] || { echo "the model has the wrong size"; exit 1; }

cat >"$work/routes.json" <<JSON
{"routes": [{"path": "/button.bmp", "body_file": "$work/button.bmp"}, {"path": "*", "status": 404, "body": "no"}]}
JSON
start_loopback "$loopback" "$work/routes.json"

cat >"$work/load.txt" <<SCRIPT
AddCustomToolbar("Probe", 0)
AddCustomToolbarButton(1000, "Probe", "http://127.0.0.1:$port/button.bmp", 7)
sleep 300
locate "command-4000"
wait file "$work/before-shot" 120
LocalSource = "$work/big.stl"
wait LoadComplete 120
sleep 300
SCRIPT
"$script_host" --window --size 620x420 "$work/load.txt" >"$work/out.txt" 2>&1 &
host_pid=$!
wait_for '^locate command-4000' 300
sleep 0.5
window_origin
import -window root "$work/before.png"
go_on before-shot
read -r _ _ bx by < <(grep '^locate command-4000' "$work/out.txt")

# Mid-load: a screenshot once the load has told 10 %, the click, and a screenshot at 60 % or later.
/usr/bin/python3 - "$work" "$bx" "$by" <<'PY'
import re, subprocess, sys, time
work, bx, by = sys.argv[1], sys.argv[2], sys.argv[3]
def percent():
    found = re.findall(r"event Progress\(Percent=(\d+)", open(f"{work}/out.txt").read())
    return int(found[-1]) if found else -1
def wait_percent(at_least, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if percent() >= at_least:
            return True
        time.sleep(0.005)
    return False
if not wait_percent(10):
    sys.exit("the load told no progress")
subprocess.run(["import", "-window", "root", f"{work}/mid1.png"], check=True)
subprocess.run(["xdotool", "mousemove", bx, by], check=True)
# The time counts from before xdotool starts to click, so it is an upper bound of the wait.
clicked = time.monotonic()
subprocess.run(["xdotool", "mousedown", "1", "mouseup", "1"], check=True)
handled = None
while time.monotonic() - clicked < 5:
    if "event CustomButtonPushed" in open(f"{work}/out.txt").read():
        handled = time.monotonic() - clicked
        break
    time.sleep(0.002)
at_click = percent()
open(f"{work}/click.txt", "w").write(f"{handled if handled is not None else -1} {at_click}\n")
wait_percent(min(max(60, at_click + 30), 95), 20)
subprocess.run(["import", "-window", "root", f"{work}/mid2.png"], check=True)
PY
end_host
cat "$work/out.txt" | grep -v '^event Progress' | head -40
read -r handled at_click <"$work/click.txt"
echo "the click was handled after $handled s, at $at_click %"
if [ -n "${LUMEN_TEST_PICTURES:-}" ]; then
  mkdir -p "$LUMEN_TEST_PICTURES"
  for shot in before mid1 mid2; do cp "$work/$shot.png" "$LUMEN_TEST_PICTURES/frame_progress_$shot.png"; done
fi
[ "$host_status" = 0 ] || { echo "the script failed ($host_status)"; exit 1; }
grep -q 'event LoadComplete' "$work/out.txt" || { echo "the model did not load"; exit 1; }
grep -q '^AddCustomToolbarButton(.*) = 0$' "$work/out.txt" || { echo "the button picture was not taken"; exit 1; }

/usr/bin/python3 - "$work" "$X" "$Y" "$WIDTH" "$HEIGHT" "$bx" "$by" "$handled" <<'PY'
import sys
from PIL import Image
work = sys.argv[1]
x, y, w, h, bx, by = (int(v) for v in sys.argv[2:8])
handled = float(sys.argv[8])
def shot(name):
    return Image.open(f"{work}/{name}.png").convert("RGB")
# The button's picture: red around its centre, the blue of the bitmap's other pixels nowhere.
button = shot("before").crop((bx - 10, by - 10, bx + 10, by + 10))
red = sum(1 for (r, g, b) in button.getdata() if r > 200 and g < 60 and b < 60)
blue = sum(1 for (r, g, b) in button.getdata() if b > 200 and r < 60 and g < 60)
# The status bar: the bottom rows of the window. The progress bar's fill grows between the shots.
def status_changes(a, b):
    first = shot(a).crop((x, y + h - 24, x + w, y + h))
    second = shot(b).crop((x, y + h - 24, x + w, y + h))
    return sum(1 for p, q in zip(first.getdata(), second.getdata()) if p != q)
appeared, moved = status_changes("before", "mid1"), status_changes("mid1", "mid2")
print(f"button red {red}, blue {blue}; status bar pixels changed {appeared} as the load began, "
      f"{moved} while it ran; the click took {handled * 1000:.0f} ms")
ok = red >= 150 and blue == 0 and appeared > 200 and moved > 100 and 0 <= handled < 0.2
sys.exit(0 if ok else 1)
PY
