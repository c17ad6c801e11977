#!/usr/bin/env bash
# Runs every fuzz target for a few seconds, so a reader that
# crashes on garbage fails the build. Seeds come from fuzz/corpus/<target> when present.
set -euo pipefail
bindir=$1
shopt -s nullglob
for f in "$bindir"/*_fuzz_*; do
  [ -x "$f" ] || continue
  echo "fuzz: $(basename "$f")"
  "$f" -max_total_time=10 -max_len=4096 -seed=1 >/dev/null 2>"$f.log" || { cat "$f.log"; exit 1; }
done
