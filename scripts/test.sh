#!/usr/bin/env bash
# Does what run.sh does, then builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds the fuzz targets with clang, and runs all tests.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/run.sh"
bash "$root/scripts/format-check.sh"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTK_SANITIZE=ON -DTK_BUILD_TESTS=ON -DTK_BUILD_BENCH=OFF
cmake --build "$root/build/asan" -j"$jobs"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTK_BUILD_FUZZ=ON -DTK_BUILD_TESTS=OFF -DTK_BUILD_BENCH=OFF
cmake --build "$root/build/fuzz" -j"$jobs"
bash "$root/scripts/fuzz-smoke.sh" "$root/build/fuzz/bin"
ctest --test-dir "$root/build/asan" -j"$jobs" --output-on-failure --timeout 300
