#!/usr/bin/env bash
# Opens a document in the Amberly window, saves a picture of the window once
# its frame is drawn and closes the viewer. It runs on an X server of its own
# (Xvfb), so neither the user's desktop nor another server that happens to
# hold a display number can get in the way; the server is started with
# -displayfd, which lets it pick a display whose sockets it owns entirely.
# The viewer gets settings of its own for the run, so the user's window
# placement and recent files stay as they are. A viewer that ends before its
# window shows is started once more on a fresh server before the run fails,
# and its own messages are printed then.
#
#   amberly-shot.sh DOCUMENT OUTPUT.png      (AMBERLY names another program)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DOCUMENT OUTPUT.png" >&2
  exit 2
fi
source "$(dirname "$0")/env.sh"
doc=$1
out=$2
program=${AMBERLY:-$root/build/release/bin/amberly}
work=$(mktemp -d)
server=""
pid=""
stop() {
  [ -z "$pid" ] || { kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; }
  [ -z "$server" ] || { kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; }
  pid=""
  server=""
}
trap 'stop; rm -rf "$work"' EXIT

# Starts a private server and waits until it answers; DISPLAY names it.
start_server() {
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset \
    3> "$work/displayfd" 2> "$work/server.log" &
  server=$!
  local number=""
  read -r -t 30 number < "$work/displayfd" || true
  if [ -z "$number" ]; then
    echo "amberly-shot: the X server did not start" >&2
    cat "$work/server.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
  for _ in $(seq 1 100); do
    xdpyinfo > /dev/null 2>&1 && return 0
    kill -0 "$server" 2> /dev/null || break
    sleep 0.1
  done
  echo "amberly-shot: the X server on $DISPLAY does not answer" >&2
  cat "$work/server.log" >&2
  return 1
}

running() { kill -0 "$pid" 2> /dev/null; }
find_window() {
  xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2> /dev/null | head -1 || true
}

# Starts the viewer and waits for its main window, once the splash has gone,
# into window; fails when the viewer ends first or no window shows.
open_viewer() {
  local config="$work/config"
  rm -rf "$config"
  mkdir -p "$config/tarnwick" "$work/runtime"
  chmod 700 "$work/runtime"
  printf '%s\n' '[Software\Tarnwick\Tarnwick\4.0\Tarnwick Amberly SR\MainFrm]' \
    '"WindowPos"=text:"0,1,-1,-1,-1,-1,0,0,1024,720"' > "$config/tarnwick/settings.ini"
  XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" "$program" "$doc" \
    > "$work/viewer.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 600); do
    if ! running; then
      wait "$pid" 2> /dev/null || true
      pid=""
      echo "amberly-shot: the viewer ended before its window showed" >&2
      return 1
    fi
    window=$(find_window " - Tarnwick Amberly SR$")
    if [ -n "$window" ] && [ -z "$(find_window '^Amberly splash$')" ]; then
      return 0
    fi
    sleep 0.2
  done
  window=""
  echo "amberly-shot: no viewer window" >&2
  return 1
}

window=""
for attempt in 1 2; do
  if start_server && open_viewer; then
    break
  fi
  if [ -s "$work/viewer.log" ]; then
    sed 's/^/  viewer: /' "$work/viewer.log" >&2
  fi
  stop
  window=""
  if [ "$attempt" -eq 1 ]; then
    echo "amberly-shot: trying once more on a fresh X server" >&2
  fi
done
[ -n "$window" ] || exit 1

# The frame is finished when two pictures in a row agree.
previous=""
for _ in $(seq 1 240); do
  import -window "$window" "$out.part.png"
  sum=$(identify -format '%#' "$out.part.png")
  [ "$sum" = "$previous" ] && break
  previous=$sum
  sleep 0.5
done
mv "$out.part.png" "$out"
xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
wait "$pid" || true
pid=""
colours=$(identify -format '%k' "$out")
if [ "$colours" -le 1 ]; then
  echo "amberly-shot: $out is a single colour" >&2
  exit 1
fi
echo "amberly-shot: $doc in the Amberly window is in $out ($colours colours)"
