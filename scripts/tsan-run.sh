#!/usr/bin/env bash
# Runs the kit's test programs built with ThreadSanitizer. Each program is
# split into shards, every k-th test of its list (filters, not GoogleTest's
# sharding variables, which a test that starts its own program as a child
# would pass on), and several shards run at once (a quarter of the cores by
# default, TK_TSAN_JOBS to choose): the longest programs no longer hold the
# run up one after the other. Each shard keeps its own log and prints it whole when
# it fails; the run fails when any shard did.
#
# Usage: tsan-run.sh BINDIR PROGRAM...
set -euo pipefail
bindir=$1
shift
tsan_jobs=${TK_TSAN_JOBS:-$((($(nproc) + 3) / 4))}
shards=${TK_TSAN_SHARDS:-4}

tsan_one() {
  local program=$1 shard=$2 shards=$3
  local log list tests
  log=$(mktemp)
  if ! list=$("$program" --gtest_list_tests --gtest_filter=-RandomRays.* 2>"$log"); then
    echo "tsan: $(basename "$program") could not list its tests"
    cat "$log"
    rm -f "$log"
    return 1
  fi
  # The tests as Suite.Name, comments dropped; every shards-th from this
  # shard's place.
  tests=$(printf '%s\n' "$list" |
    awk -v shard="$shard" -v shards="$shards" '
      /^[^ ]/ { sub(/ .*/, ""); suite = $0; next }
      /^  / { sub(/^  /, ""); sub(/ .*/, ""); if (n++ % shards == shard) printf "%s%s:", suite, $0 }')
  if [ -z "$tests" ]; then
    echo "tsan: $(basename "$program") shard $shard of $shards has no tests"
    rm -f "$log"
    return 0
  fi
  if ! TSAN_OPTIONS=halt_on_error=1 "$program" --gtest_brief=1 --gtest_filter="${tests%:}" >"$log" 2>&1; then
    echo "tsan: $(basename "$program") shard $shard of $shards FAILED"
    cat "$log"
    rm -f "$log"
    return 1
  fi
  echo "tsan: $(basename "$program") shard $shard of $shards passed"
  rm -f "$log"
}
export -f tsan_one

runs=()
for name in "$@"; do
  if [ ! -x "$bindir/$name" ]; then
    echo "tsan: $bindir/$name is missing" >&2
    exit 1
  fi
  for ((k = 0; k < shards; ++k)); do
    runs+=("$bindir/$name $k")
  done
done
# xargs answers 123 when any run failed; every shard still runs, so one log
# shows every failing program at once.
status=0
printf '%s\0' "${runs[@]}" |
  xargs -0 -I{} -P"$tsan_jobs" bash -c 'shards=$2; set -- $1; tsan_one "$1" "$2" "$shards"' _ {} "$shards" ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "tsan: some programs failed (see FAILED above)" >&2
  exit 1
fi
echo "tsan: $# programs ran clean in ${#runs[@]} shards"
