#!/usr/bin/env bash
# Runs every fuzz target for a few seconds, so a reader that crashes on
# garbage fails the build. Seed inputs come from
# src/lib/<library>/fuzz/corpus/<target>/ (a program's from
# src/bin/<program>/fuzz/corpus/<target>/) when that folder exists, and for
# the rendering kit from kit/src/<module>/fuzz/corpus/<target>/.
set -euo pipefail
bindir=$1
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for f in "$bindir"/*_fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  lib=${name%%_fuzz_*}
  target=${name#*_fuzz_}
  work=$(mktemp -d)
  corpus=("$work")
  [ -d "$root/src/lib/$lib/fuzz/corpus/$target" ] && corpus+=("$root/src/lib/$lib/fuzz/corpus/$target")
  [ -d "$root/src/bin/$lib/fuzz/corpus/$target" ] && corpus+=("$root/src/bin/$lib/fuzz/corpus/$target")
  if [ "$lib" = zurtkit ]; then
    for kitcorpus in "$root"/kit/src/*/fuzz/corpus/"$target"; do
      corpus+=("$kitcorpus")
    done
  fi
  echo "fuzz: $name"
  if ! "$f" -max_total_time=10 -max_len=4096 -seed=1 -artifact_prefix="$work/" "${corpus[@]}" >/dev/null 2>"$work.log"; then
    tail -n 40 "$work.log"
    # Print the failing input so it can be reproduced from the CI log.
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -f "$a" ] && { echo "input $(basename "$a") (base64):"; base64 -w0 "$a"; echo; }
    done
    rm -rf "$work" "$work.log"
    exit 1
  fi
  rm -rf "$work" "$work.log"
done
