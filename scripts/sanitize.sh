#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (-O1) into build-asan/
# and runs the tests that need no display of their own; any report fails the run.
#   TESSORA_BUILD_DIR  the build folder (default build-asan/)
#   TESSORA_JOBS       parallel compile jobs (default: one per processor)
#   TESSORA_TEST_JOBS  tests run side by side (default: one per processor)
# Further arguments go to ctest (e.g. -R Load to run some tests only).
# GCC 12 warns of a "maybe-uninitialized" member inside std::variant (platform/db/Value.h) at -O1
# with the sanitizers only, where nothing is read uninitialized; that one warning is left off.
# What is let pass in the libraries of others, each with its reason: scripts/sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/deps.sh
dir="${TESSORA_BUILD_DIR:-build-asan}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-maybe-uninitialized"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSORA_BUILD_BENCH=OFF -DTESSORA_TEST_TIMEOUT=1500 >/dev/null
cmake --build "$dir" -j "${TESSORA_JOBS:-$(nproc)}"

suppressions="$PWD/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:strict_init_order=1:check_initialization_order=1:suppressions=$suppressions/asan.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$dir" --output-on-failure -LE display -j "${TESSORA_TEST_JOBS:-$(nproc)}" "$@"
