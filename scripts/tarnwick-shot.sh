#!/usr/bin/env bash
# Opens a document in the Tarnwick review desktop, saves a picture of the
# window once its frame is drawn and closes the program with its exit key.
# It runs on a private X server (with-display.sh, told to ignore the
# caller's display), so neither the user's desktop nor another server can
# get in the way, and with settings of its own for the run, so the user's
# window placement, bar layout and recent files stay as they are. When the
# program ends before its window shows, its own messages are printed.
#
#   tarnwick-shot.sh DOCUMENT OUTPUT.png      (TARNWICK names another program)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DOCUMENT OUTPUT.png" >&2
  exit 2
fi
source "$(dirname "$0")/env.sh"
if [ -z "${TARNWICK_SHOT_DISPLAY:-}" ]; then
  TARNWICK_SHOT_DISPLAY=1 DISPLAY="" exec bash "$root/scripts/with-display.sh" bash "$0" "$@"
fi
doc=$1
out=$2
source "$root/scripts/tarnwick-open.sh"
tarnwick_open tarnwick-shot "$doc"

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
  echo "tarnwick-shot: $out is a single colour" >&2
  exit 1
fi
echo "tarnwick-shot: $doc in the Tarnwick window is in $out ($colours colours)"
