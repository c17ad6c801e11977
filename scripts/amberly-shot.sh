#!/usr/bin/env bash
# Opens a document in the Amberly window, saves a picture of the window once
# its frame is drawn and closes the viewer. Without a display it runs under
# a private X server (xvfb-run -a). The viewer gets settings of its own for
# the run, so the user's window placement and recent files stay as they are.
#
#   amberly-shot.sh DOCUMENT OUTPUT.png      (AMBERLY names another program)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DOCUMENT OUTPUT.png" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo > /dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi
source "$(dirname "$0")/env.sh"
doc=$1
out=$2
program=${AMBERLY:-$root/build/release/bin/amberly}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/tarnwick"
printf '%s\n' '[Software\Tarnwick\Tarnwick\4.0\Tarnwick Amberly SR\MainFrm]' \
  '"WindowPos"=text:"0,1,-1,-1,-1,-1,0,0,1024,720"' > "$config/tarnwick/settings.ini"
XDG_CONFIG_HOME="$config" "$program" "$doc" &
pid=$!
running() { kill -0 "$pid" 2> /dev/null; }
find_window() {
  xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2> /dev/null | head -1 || true
}
# The main window, once the splash has gone.
window=""
for _ in $(seq 1 600); do
  running || { echo "amberly-shot: the viewer ended before its window showed" >&2; exit 1; }
  window=$(find_window " - Tarnwick Amberly SR$")
  if [ -n "$window" ] && [ -z "$(find_window '^Amberly splash$')" ]; then
    break
  fi
  sleep 0.2
done
[ -n "$window" ] || { echo "amberly-shot: no viewer window" >&2; kill "$pid"; exit 1; }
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
colours=$(identify -format '%k' "$out")
if [ "$colours" -le 1 ]; then
  echo "amberly-shot: $out is a single colour" >&2
  exit 1
fi
echo "amberly-shot: $doc in the Amberly window is in $out ($colours colours)"
