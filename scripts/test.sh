#!/usr/bin/env bash
# Does what run.sh does, its release build making the tests too, then builds
# every test with AddressSanitizer and UndefinedBehaviorSanitizer, builds the
# fuzz targets with clang, and runs all tests in the sanitized build and again
# in the optimised one, where the optimiser and the plain allocator (which
# reuses freed addresses at once) show faults the sanitized build hides.
# Every build here treats compiler warnings as errors. Each sanitized tree
# is removed once its tests have passed, so a run needs the disk of the
# release tree and one other (TK_KEEP_TREES=1 keeps them); a failing stage
# leaves its tree for a look.
set -euo pipefail
source "$(dirname "$0")/env.sh"
done_with() {
  if [[ ${TK_KEEP_TREES:-0} != 1 ]]; then rm -rf "$root/build/$1"; fi
}
TK_WERROR=ON TK_RELEASE_TESTS=ON bash "$root/scripts/run.sh"
bash "$root/scripts/format-check.sh"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTK_SANITIZE=ON -DTK_BUILD_TESTS=ON -DTK_BUILD_BENCH=OFF -DTK_WERROR=ON
cmake --build "$root/build/asan" -j"$jobs"
ctest --test-dir "$root/build/asan" -j"$jobs" --output-on-failure --timeout 300
done_with asan
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTK_BUILD_FUZZ=ON -DTK_BUILD_TESTS=OFF -DTK_BUILD_BENCH=OFF -DTK_WERROR=ON
cmake --build "$root/build/fuzz" -j"$jobs"
bash "$root/scripts/fuzz-smoke.sh" "$root/build/fuzz/bin"
done_with fuzz
# The rendering kit's tests once more under ThreadSanitizer: its dispatch
# caches, diagnostics and result buffers are shared with worker threads.
# Clang, since GCC refuses the standard library's fences under it.
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTK_TSAN=ON -DTK_BUILD_TESTS=ON -DTK_BUILD_BENCH=OFF -DTK_WERROR=ON
kit_tests=(zurtkit_tests zurtkit_geom_tests zurtkit_select_tests zurtkit_shaddb_tests zurtkit_xform_tests zurtkit_poly_tests
  zurtkit_shader_tests zurtkit_vm_tests zurtkit_geoout_tests zurtkit_image_tests zurtkit_view_tests zurtkit_shslte_tests
  zurtkit_rqueue_tests zurtkit_renadv_tests zurtkit_raycor_tests zurtkit_renstd_tests zurtkit_svren_tests zurtkit_jpg_tests
  zurtkit_sesdesc_tests zurtkit_shlite_tests zurtkit_geops_tests zurtkit_renlines_tests zurtkit_radios_tests
  zurtkit_photo_tests zurtkit_renout_tests zurtkit_texgen_tests)
cmake --build "$root/build/tsan" -j"$jobs" --target "${kit_tests[@]}"
# The comparison of 10^4 random rays with an outside reference is one thread
# of arithmetic: the other builds run it.
bash "$root/scripts/tsan-run.sh" "$root/build/tsan/bin" "${kit_tests[@]}"
done_with tsan
ctest --test-dir "$root/build/release" -j"$jobs" --output-on-failure --timeout 300
# The non-photorealistic shaders' and sketch styles' pictures of the sample
# plant, for a person to look at.
bash "$root/scripts/npr-montage.sh" "$root/build/release/artifacts"
