# What the tests in a real X server share: the check for their tools (exit 77, skipped, when one is
# missing), the re-run inside a private Xvfb server, a scratch folder removed at the end with the host stopped,
# and the waits for the host's output and window. Sourced after `set -u`; $1 is the script host.
# A test whose window needs more room sets x11_screen (default 640x480x24) before sourcing.
for tool in Xvfb xdotool import xprop; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "no python3-pil"; exit 77; }

if [ -z "${LUMEN_IN_XVFB:-}" ]; then
  LUMEN_IN_XVFB=1 exec "$(dirname "${BASH_SOURCE[0]}")/../../testing/x11/with_xvfb.sh" "${x11_screen:-640x480x24}" "$0" "$@"
fi

work=$(mktemp -d)
host_pid=
trap '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; rm -rf "$work"' EXIT
# The control keeps its preferences in the user's hive: a scratch one here.
export XDG_CONFIG_HOME="$work/config"

# Script lines that put the frame's bars, panes and tabs away, so that the view fills the window.
bare_view='StatusBar = false
ShowCommandBar(0) = 1
ShowCommandBar(1) = 1
ShowCommandBar(2) = 1
ShowCommandBar(7) = 1
ShowPane(0) = false
ShowPane(1) = false
ShowPane(2) = false
ShowPane(3) = false
ShowPane(4) = false
FileTabs = false
SingleDocumentMode = true'

wait_for() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -q "$1" "$work/out.txt" && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$1'"; cat "$work/out.txt"; exit 1
}

# Waits until a command succeeds, tenths of a second.
wait_until() {
  for _ in $(seq "$2"); do
    eval "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; cat "$work/out.txt"; exit 1
}

# Tells the script host, waiting in `wait file "$work/NAME"`, that the step it waits for is done.
go_on() { : >"$work/$1"; }

# Starts the script host on a script in a window (400x300 unless a size is given), its output in
# $work/out.txt.
start_host() {
  "$1" --window --size "${3:-400x300}" "$2" >"$work/out.txt" 2>&1 &
  host_pid=$!
}

# Waits for the host to end; its exit status in $host_status.
end_host() {
  wait "$host_pid"
  host_status=$?
  host_pid=
}

# X and Y: the screen position of the host's window.
window_origin() {
  window=$(xdotool search --name '^lumenscript$' | head -1)
  [ -n "$window" ] || { echo "no lumenscript window"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# The window of the program that carries the role (the name the program gives it, whatever its
# caption says), or nothing.
window_by_role() {
  local w
  for w in $(xdotool search --all --pid "$host_pid" --name '' 2>/dev/null); do
    if xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q "= \"$1\""; then
      echo "$w"
      return
    fi
  done
}

# Starts the loopback HTTP server (platform/net/testing/loopback_server.py, $1) on the routes of file
# $2, its requests logged in $work/requests.jsonl; its port in $port, its process in $server_pid (the
# caller's exit trap stops it).
start_loopback() {
  /usr/bin/python3 "$1" --script "$2" --log "$work/requests.jsonl" >"$work/server.txt" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do grep -q '^PORT' "$work/server.txt" && break; sleep 0.1; done
  port=$(sed -n 's/^PORT \([0-9]*\).*/\1/p' "$work/server.txt")
  [ -n "$port" ] || { echo "the loopback server did not start"; cat "$work/server.txt"; exit 1; }
}
