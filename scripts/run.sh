#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the main program.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTK_BUILD_TESTS=OFF -DTK_BUILD_BENCH=ON
cmake --build "$root/build/release" -j"$jobs"
"$root/build/release/bin/tkbasecheck"
