# Sourced by the scripts that drive the Tarnwick review desktop on a private
# X server: tarnwick_open NAME DOCUMENT starts the program (TARNWICK names
# another) on the document with settings of its own for the run, in a
# folder the caller's exit trap removes, and waits for its window; it sets
# pid, window and work. When the program ends before its window shows, its
# own messages are printed under NAME.
program=${TARNWICK:-$root/build/release/bin/tarnwick}
work=$(mktemp -d)
pid=""
stop() {
  [ -z "$pid" ] || { kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; }
  pid=""
}
trap 'stop; rm -rf "$work"' EXIT

tarnwick_open() {
  local name=$1 doc=$2
  mkdir -p "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$program" "$doc" > "$work/program.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid" 2> /dev/null || true
      pid=""
      echo "$name: the program ended before its window showed" >&2
      sed 's/^/  tarnwick: /' "$work/program.log" >&2
      exit 1
    fi
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name " - Tarnwick$" 2> /dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    echo "$name: no Tarnwick window" >&2
    exit 1
  fi
}
