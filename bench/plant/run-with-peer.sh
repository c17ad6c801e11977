#!/usr/bin/env bash
# The plant benchmark beside its peer, OpenSceneGraph, in one run on this
# machine: for each triangle count the plant generator writes the OBJ into a
# temporary folder, tk_plant_frames draws it through the viewer with
# occlusion queries as the viewer chooses them and forced on,
# tk_plant_published publishes it as a paged document and opens and draws
# that in a review kernel from disk (its pages decoded ahead on worker
# threads, and read on the drawing thread) and over HTTP through nginx, the peer's
# osgbench draws the same plant converted by osgconv, and the figures are
# printed side by side with their ratios.
#
# Usage: bench/plant/run-with-peer.sh [TRIANGLES ...]
#   (default: 2000000, and 10000000 too when TK_PLANT_LARGE=1)
# Environment:
#   TK_PLANT_LARGE  1 adds the 10M-triangle plant to the default counts
#   TK_PLANT_OUT    folder for the pictures and logs (default build/plant-bench)
#   TK_PLANT_FRAMES budgeted frames of our orbit (default 20)
#   TK_PEER_FRAMES  frames of the peer's orbit (default 60)
#   TK_PLANT_WHOLE  whole full-quality frames of our last orbit view drawn
#                   again, whose median is set beside the peer's median frame
#                   (default 5)
#   TK_SHARED_BENCH folder of plant.py and osgbench.cpp (default ../shared/bench)
#   TK_PLANT_READERS reader counts of the scale-out mode, e.g. "1 10 50 100":
#                   that many tkrender processes at once read the published
#                   plant from one nginx, each up to its first picture
#                   (tk_plant_published readers); none by default
#
# Too slow for CI (the 10M peer alone takes minutes); CI only builds the
# benchmark. The peer's packages are installed when missing; they are not
# among the project's own packages.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"

counts=("$@")
if [ ${#counts[@]} -eq 0 ]; then
  counts=(2000000)
  [ "${TK_PLANT_LARGE:-0}" != 1 ] || counts+=(10000000)
fi
for n in "${counts[@]}"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "run-with-peer: not a triangle count: $n" >&2; exit 2; }
done
read -r -a readers <<<"${TK_PLANT_READERS:-}"
for r in "${readers[@]}"; do
  [[ "$r" =~ ^[0-9]+$ ]] || { echo "run-with-peer: not a reader count: $r" >&2; exit 2; }
done
out=${TK_PLANT_OUT:-$root/build/plant-bench}
frames=${TK_PLANT_FRAMES:-20}
whole=${TK_PLANT_WHOLE:-5}
peer_frames=${TK_PEER_FRAMES:-60}
shared=${TK_SHARED_BENCH:-$root/../shared/bench}
[ -f "$shared/plant.py" ] && [ -f "$shared/osgbench.cpp" ] ||
  { echo "run-with-peer: plant.py and osgbench.cpp not found in $shared" >&2; exit 1; }
mkdir -p "$out"

# The peer: OpenSceneGraph's headers, libraries and osgconv, and a virtual X
# server for its window.
peer_packages=(libopenscenegraph-dev openscenegraph xvfb xauth)
if ! command -v osgconv >/dev/null || ! command -v xvfb-run >/dev/null || [ ! -f /usr/include/osg/Node ]; then
  echo "run-with-peer: installing ${peer_packages[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${peer_packages[@]}"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/plant-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The settings store of this run stays in the temporary folder.
mkdir -p "$tmp/config" "$tmp/machine"
export XDG_CONFIG_HOME="$tmp/config" TK_MACHINE_CONFIG="$tmp/machine"

# The build folder of run.sh unless TK_BUILD_DIR names one with the
# benchmarks on.
build=${TK_BUILD_DIR:-$root/build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTK_BUILD_TESTS=OFF -DTK_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$jobs" --target tk_plant_frames tk_plant_published tkrender
ours="$build/bin/tk_plant_frames"
published="$build/bin/tk_plant_published"
g++ -O2 "$shared/osgbench.cpp" -losg -losgDB -losgViewer -losgUtil -lGL -o "$tmp/osgbench"

# The value of key in a summary line.
field() { sed -n "s/.*[ :]$1=\([^ ]*\).*/\1/p" <<<"$2" | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else printf "-" }'; }

now() { date +%s.%N; }

for n in "${counts[@]}"; do
  label="$((n / 1000000))M"
  [ "$n" -ge 1000000 ] || label="${n}"
  dir="$out/$label"
  mkdir -p "$dir"
  obj="$tmp/plant-$label.obj"
  echo "== $label triangles =="
  python3 "$shared/plant.py" "$n" "$obj"

  for q in 0 1; do
    mkdir -p "$dir/queries-$q"
    "$ours" "$obj" --threshold auto --queries "$q" --frames "$frames" --whole "$whole" --out "$dir/queries-$q" \
      >"$dir/ours-queries-$q.log" 2>&1
  done
  # The published document: written once, then opened and drawn from disk
  # and over HTTP, each in a process of its own.
  doc="$tmp/plant-$label.tkd"
  "$published" publish "$obj" "$doc" >"$dir/published-publish.log" 2>&1
  # disk-one: from disk with every page read on the drawing thread, the
  # step before pages were decoded ahead on worker threads.
  for how in disk disk-one http; do
    mkdir -p "$dir/published-$how"
    args=()
    [ "$how" != http ] || args=(--http)
    [ "$how" != disk-one ] || args=(--decode-ahead 0)
    "$published" view "$doc" "${args[@]}" --frames "$frames" --out "$dir/published-$how" \
      >"$dir/published-$how.log" 2>&1
  done
  for r in "${readers[@]}"; do
    echo "scale-out: $r readers (load $(cut -d' ' -f1 /proc/loadavg))"
    "$published" readers "$r" "$doc" >"$dir/readers-$r.log" 2>&1 ||
      echo "run-with-peer: some of the $r readers failed, see $dir/readers-$r.log" >&2
    grep -E '^[0-9]+ readers |^first picture |^fetched |^peak RSS |^up to the first picture ' "$dir/readers-$r.log" || true
  done
  rm -f "$doc"
  t0=$(now)
  osgconv "$obj" "$tmp/plant.osgb" >"$dir/osgconv.log" 2>&1
  conv_s=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }')
  rm -f "$obj"
  xvfb-run -a -s '-screen 0 1280x800x24' "$tmp/osgbench" "$tmp/plant.osgb" "$peer_frames" \
    >"$dir/peer.log" 2>&1
  rm -f "$tmp/plant.osgb"

  peer=$(grep 'load+optimize' "$dir/peer.log" || true)
  if [ -z "$peer" ]; then
    echo "run-with-peer: the peer failed, see $dir/peer.log" >&2
    continue
  fi
  p_load=$(sed -n 's/.*load+optimize \([0-9.]*\) s.*/\1/p' <<<"$peer")
  p_first=$(sed -n 's/.*first frame \([0-9.]*\) s.*/\1/p' <<<"$peer")
  p_median=$(sed -n 's/.*median frame \([0-9.]*\) s.*/\1/p' <<<"$peer")
  p_rss=$(sed -n 's/.*peak RSS \([0-9.]*\) MB.*/\1/p' <<<"$peer")
  p_mtris=$(awk -v n="$n" -v t="$p_median" 'BEGIN { if (t > 0) printf "%.2f", n / t / 1e6 }')

  off=$(grep '^summary:' "$dir/ours-queries-0.log" || true)
  on=$(grep '^summary:' "$dir/ours-queries-1.log" || true)
  if [ -z "$off" ] || [ -z "$on" ]; then
    echo "run-with-peer: tk_plant_frames failed, see $dir/ours-queries-*.log" >&2
    continue
  fi
  printf '%-34s %14s %14s %14s %12s\n' "$label" "ours" "ours+queries" "OpenSceneGraph" "ours/peer"
  row() { # name, our key, scale to the peer's unit, peer value
    local a b
    a=$(field "$2" "$off")
    b=$(field "$2" "$on")
    printf '%-34s %14s %14s %14s %12s\n' "$1" "$a" "$b" "${4:--}" \
      "$([ -n "${4:-}" ] && ratio "$(awk -v a="$a" -v s="$3" 'BEGIN { print a * s }')" "$4" || echo -)"
  }
  # Like with like: a first partial picture is set beside the peer's first
  # frame under that name, whole frames beside whole frames; budgeted
  # (cut) frames have no counterpart in the peer and get no ratio.
  row "load (s; peer: .osgb + optimize)" load_s 1 "$p_load"
  row "first partial picture (ms; peer: first frame)" first_picture_ms 1 "$(awk -v t="$p_first" 'BEGIN { print t * 1000 }')"
  row "first picture covers (%)" coverage_pct 1 ""
  row "first frame complete (ms; peer: first frame)" first_complete_ms 1 "$(awk -v t="$p_first" 'BEGIN { print t * 1000 }')"
  row "whole full-quality frame (ms; peer: median frame)" full_frame_ms 1 "$(awk -v t="$p_median" 'BEGIN { print t * 1000 }')"
  row "whole frame, median of $whole (ms; peer: median frame)" whole_median_ms 1 "$(awk -v t="$p_median" 'BEGIN { print t * 1000 }')"
  row "M triangles/s, full-quality frame" full_mtris_per_s 1 "$p_mtris"
  row "budgeted frame median (ms)" budget_median_ms 1 ""
  row "M triangles/s, budgeted frames" budget_mtris_per_s 1 ""
  row "walk per budgeted frame, median (ms)" walk_median_ms 1 ""
  row "walk per budgeted frame, max (ms)" walk_max_ms 1 ""
  row "frames until a cut frame completes" cut_frames 1 ""
  row "occlusion queries (orbit)" queries 1 ""
  row "peak RSS (MB)" peak_rss_mb 1 "$p_rss"
  pub_disk=$(grep '^summary:' "$dir/published-disk.log" || true)
  pub_http=$(grep '^summary:' "$dir/published-http.log" || true)
  pub_one=$(grep '^summary:' "$dir/published-disk-one.log" || true)
  # Over HTTP needs nginx; without it that column stays empty.
  if [ -n "$pub_disk" ]; then
    echo
    printf '%-40s %12s %12s %12s %14s %12s\n' "$label published (.tkd, kernel viewer)" "disk" "disk, 1 thr" "http" \
      "OpenSceneGraph" "disk/peer"
    prow() { # name, key, scale to the peer's unit, peer value
      local a b c
      a=$(field "$2" "$pub_disk")
      c=$(field "$2" "$pub_one")
      b=$(field "$2" "$pub_http")
      b=${b:--}
      c=${c:--}
      printf '%-40s %12s %12s %12s %14s %12s\n' "$1" "$a" "$c" "$b" "${4:--}" \
        "$([ -n "${4:-}" ] && ratio "$(awk -v a="$a" -v s="$3" 'BEGIN { print a * s }')" "$4" || echo -)"
    }
    prow "open (s; peer: load)" open_s 1 "$p_load"
    prow "open to first partial picture (s; peer: first frame)" first_picture_s 1 "$p_first"
    prow "first frame complete (s; peer: first frame)" first_complete_s 1 "$p_first"
    prow "budgeted frame median (ms)" budget_median_ms 1 ""
    prow "close (s)" close_s 1 ""
    prow "close, processor time (s)" close_cpu_s 1 ""
    prow "peak RSS (MB)" peak_rss_mb 1 "$p_rss"
    prow "bytes before the first frame" bytes_before_first_frame 1 ""
    prow "file bytes" file_bytes 1 ""
    # The same model in memory (tk_plant_frames), its first frame complete.
    mem=$(awk -v t="$(field first_complete_ms "$off")" 'BEGIN { print t / 1000 }')
    printf '%-40s %12s %12s %12s %14s\n' "first frame complete / in memory ($mem s)" \
      "$(ratio "$(field first_complete_s "$pub_disk")" "$mem")" \
      "$(ratio "$(field first_complete_s "$pub_one")" "$mem")" \
      "$(ratio "$(field first_complete_s "$pub_http")" "$mem")" "-"
  else
    echo "run-with-peer: tk_plant_published failed, see $dir/published-*.log" >&2
  fi
  echo "peer: $peer; osgconv ${conv_s} s"
  echo "pictures and logs: $dir"
done
