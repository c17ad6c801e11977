#!/usr/bin/env bash
# Opens a document in the Tarnwick review desktop, shows the Vistrel bar
# from the View menu, presses its Render button and saves a picture of the
# screen once the render has ended (the bar's Clear button is enabled then
# and the picture stops changing). It runs on a private X server with
# settings of its own, as tarnwick-shot.sh does.
#
#   vistrel-bar-shot.sh DOCUMENT OUTPUT.png      (TARNWICK names another program)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DOCUMENT OUTPUT.png" >&2
  exit 2
fi
source "$(dirname "$0")/env.sh"
if [ -z "${VISTREL_SHOT_DISPLAY:-}" ]; then
  VISTREL_SHOT_DISPLAY=1 DISPLAY="" exec bash "$root/scripts/with-display.sh" bash "$0" "$@"
fi
doc=$1
out=$2
source "$root/scripts/tarnwick-open.sh"
tarnwick_open vistrel-bar-shot "$doc"
sleep 2
# View, then the bar's entry, the last of the bars (below "Section View Bar").
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 96)) $((Y + 8)) click 1
sleep 1
xdotool mousemove $((X + 150)) $((Y + 293)) click 1
bar=""
for _ in $(seq 1 100); do
  bar=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Vistrel$" 2> /dev/null | head -1 || true)
  [ -n "$bar" ] && break
  sleep 0.2
done
[ -n "$bar" ] || { echo "vistrel-bar-shot: the View menu showed no Vistrel bar" >&2; exit 1; }
# The Render button sits at the bar's bottom left.
eval "$(xdotool getwindowgeometry --shell "$bar")"
xdotool mousemove $((X + 50)) $((Y + HEIGHT - 20)) click 1
previous=""
for _ in $(seq 1 240); do
  sleep 0.5
  import -window root "$out.part.png"
  sum=$(identify -format '%#' "$out.part.png")
  [ "$sum" = "$previous" ] && break
  previous=$sum
done
mv "$out.part.png" "$out"
kill -0 "$pid" 2> /dev/null || { echo "vistrel-bar-shot: the program ended during the render" >&2; exit 1; }
echo "vistrel-bar-shot: $doc with the Vistrel bar after a render is in $out"
