#!/usr/bin/env bash
# Runs a command with an X display: the caller's when it answers, otherwise a
# private Xvfb picked with -displayfd (race-free when many tests start at
# once, unlike searching for a free display number) that ends with the command.
set -u
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-display: Xvfb is not installed" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/fd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/fd" 2>/dev/null &
xvfb_pid=$!
read -r display_number <"$fifo_dir/fd"
rm -rf "$fifo_dir"
if [ -z "$display_number" ]; then
  echo "with-display: Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display_number"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
