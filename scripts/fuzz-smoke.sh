#!/usr/bin/env bash
# Runs every fuzz target for a few seconds, so a reader that crashes on
# garbage fails the build. Seed inputs come from
# src/lib/<library>/fuzz/corpus/<target>/ (a library layer's from
# src/lib/<library>/AppLayer/<layer>/fuzz/corpus/<target>/, a program's from
# src/bin/<program>/fuzz/corpus/<target>/) when that folder exists, and for
# the rendering kit from kit/src/<module>/fuzz/corpus/<target>/.
#
# Each target is one process on one core, so several run at once (half the
# cores by default, TK_FUZZ_JOBS to choose); each keeps its own report and
# prints it whole when it fails, and the run fails when any target did.
set -euo pipefail
bindir=$1
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_jobs=${TK_FUZZ_JOBS:-$((($(nproc) + 1) / 2))}

# Runs one target; prints its name, and on failure the tail of its log and
# the failing input in base64 so it can be reproduced from the CI log.
fuzz_one() {
  local f=$1 root=$2
  local name lib target work
  name=$(basename "$f")
  lib=${name%%_fuzz_*}
  target=${name#*_fuzz_}
  work=$(mktemp -d)
  local corpus=("$work")
  [ -d "$root/src/lib/$lib/fuzz/corpus/$target" ] && corpus+=("$root/src/lib/$lib/fuzz/corpus/$target")
  # A library's layers keep their targets' seeds in folders of their own
  # (src/lib/<library>/AppLayer/<layer>/fuzz/corpus/<target>/).
  local layer
  for layer in "$root"/src/lib/"$lib"/AppLayer/*/fuzz/corpus/"$target"; do
    [ -d "$layer" ] && corpus+=("$layer")
  done
  [ -d "$root/src/bin/$lib/fuzz/corpus/$target" ] && corpus+=("$root/src/bin/$lib/fuzz/corpus/$target")
  if [ "$lib" = zurtkit ]; then
    local kitcorpus
    for kitcorpus in "$root"/kit/src/*/fuzz/corpus/"$target"; do
      [ -d "$kitcorpus" ] && corpus+=("$kitcorpus")
    done
  fi
  local report=$work.report
  echo "fuzz: $name" >"$report"
  if ! "$f" -max_total_time=10 -max_len=4096 -seed=1 -artifact_prefix="$work/" "${corpus[@]}" >/dev/null 2>"$work.log"; then
    tail -n 40 "$work.log" >>"$report"
    local a
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -f "$a" ] && { echo "input $(basename "$a") (base64):"; base64 -w0 "$a"; echo; } >>"$report"
    done
    echo "fuzz: $name FAILED" >>"$report"
    cat "$report"
    rm -rf "$work" "$work.log" "$report"
    return 1
  fi
  cat "$report"
  rm -rf "$work" "$work.log" "$report"
}
export -f fuzz_one

targets=()
for f in "$bindir"/*_fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] && targets+=("$f")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz target in $bindir" >&2
  exit 1
fi
# xargs answers 123 when any run failed; every target still runs, so one
# CI log shows every failing reader at once.
status=0
printf '%s\0' "${targets[@]}" | xargs -0 -I{} -P"$fuzz_jobs" bash -c 'fuzz_one "$1" "$2"' _ {} "$root" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: some targets failed (see FAILED above)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
