#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the main program:
# it writes the sample plant as a published document, draws its first frame
# off screen into a PNG, installs the viewer's desktop entry for the user,
# and opens the plant in the Amberly window and in the Tarnwick review
# desktop on private X servers, saving a picture of each window.
#
# TK_RELEASE_TESTS=ON also builds the tests in build/release, and
# TK_WERROR=ON makes compiler warnings errors; test.sh sets both.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTK_BUILD_TESTS="${TK_RELEASE_TESTS:-OFF}" -DTK_BUILD_BENCH=ON -DTK_WERROR="${TK_WERROR:-OFF}"
cmake --build "$root/build/release" -j"$jobs"
sample="$root/build/release/sample"
mkdir -p "$sample"
"$root/build/release/bin/tkplant" "$sample/plant.tkd"
"$root/build/release/bin/tkrender" "$sample/plant.tkd" "$sample/plant.png"
echo "run: the sample plant's first frame is in $sample/plant.png"
bash "$root/scripts/install-desktop.sh" "$root/build/release/bin/amberly"
bash "$root/scripts/amberly-shot.sh" "$sample/plant.tkd" "$sample/amberly.png"
echo "run: the sample plant in the Amberly window is in $sample/amberly.png"
bash "$root/scripts/tarnwick-shot.sh" "$sample/plant.tkd" "$sample/tarnwick.png"
echo "run: the sample plant in the Tarnwick review desktop is in $sample/tarnwick.png"
