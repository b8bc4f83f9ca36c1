#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (-O1) into build-asan/ and runs
# tests on that build; any report fails the run.
#   TESSORA_SANITIZE   input (the default, what CI runs): the libraries that read outside input
#                      (data load and its JSON, file packages, spreadsheets, the line protocol and
#                      its TLS client, ZIP archives) and their tests (label "input");
#                      all: everything, and every test but those that drive windows on a display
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
scope="${TESSORA_SANITIZE:-input}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-maybe-uninitialized"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSORA_BUILD_BENCH=OFF -DTESSORA_TEST_TIMEOUT=1500 >/dev/null
case "$scope" in
  input) cmake --build "$dir" -j "${TESSORA_JOBS:-$(nproc)}" --target tests_input; select=(-L input) ;;
  all)   cmake --build "$dir" -j "${TESSORA_JOBS:-$(nproc)}"; select=(-LE display) ;;
  *) echo "TESSORA_SANITIZE is input or all, not $scope" >&2; exit 2 ;;
esac

# Every report, also of a program a test starts (the reader, Vandrel, a helper) and whose end
# the test may take for a failure it expects, is written to reports/ and fails the run.
suppressions="$PWD/scripts/sanitize"
reports="$PWD/$dir/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:log_path=$reports/asan:suppressions=$suppressions/asan.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan:suppressions=$suppressions/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="print_suppressions=0:suppressions=$suppressions/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
ctest --test-dir "$dir" --output-on-failure "${select[@]}" -j "${TESSORA_TEST_JOBS:-$(nproc)}" "$@" || status=$?
found=$(find "$reports" -type f -size +0 | sort)
if [ -n "$found" ]; then
  for report in $found; do echo "== $report"; cat "$report"; done
  echo "sanitizer reports: $(echo "$found" | wc -l) (in $reports)" >&2
  status=1
fi
exit "$status"
