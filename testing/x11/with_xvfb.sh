#!/bin/bash
# Runs a command inside a private Xvfb server of the given screen, as xvfb-run does, but lets the
# server choose a free display itself (-displayfd): tests started side by side by ctest never pick
# the same display number, which xvfb-run's look at /tmp's lock files cannot promise. The server
# never resets (-noreset): it would each time its last client leaves, between two programs a test
# starts, and a program connecting during that reset on a busy machine is refused.
# usage: with_xvfb.sh WxHxD COMMAND [ARG...]    Exit status: the command's.
set -u
screen=$1
shift
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo_dir/display" >"$fifo_dir/log" 2>&1 &
server=$!
read -r -t 30 number <"$fifo_dir/display"
if [ -z "${number:-}" ]; then
  echo "Xvfb did not start:"
  tail -20 "$fifo_dir/log"
  kill "$server" 2>/dev/null
  rm -rf "$fifo_dir"
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
if ! kill -0 "$server" 2>/dev/null; then
  echo "Xvfb on :$number ended before the command did:"
  tail -20 "$fifo_dir/log"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$fifo_dir"
exit $status
