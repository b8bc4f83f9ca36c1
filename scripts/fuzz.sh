#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them, each on a scratch copy
# of its seed corpus, for the given seconds each (default 60):
#   scripts/fuzz.sh [seconds] [package|json|xls|xlsx|csv ...]   (default: all five)
# Inputs that crash, hang or swell a target land in build-fuzz/found/<target>/; keep them with the
# target's seeds (tests/fixtures/package, tests/fixtures/jsonrows named ok-* or bad-* as the
# reader must take them, tests/fixtures/sheet/fuzz/<kind>) once fixed, so every test run replays
# them. FreeXL (the system's library, not ours) crashes on some damaged .xls
# files: the program reads spreadsheets in a process of its own for that reason, and the .xls
# target goes on past such crashes (each is kept, named freexl-crash-* once triaged); its leaks
# are left aside.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/deps.sh
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(package json xls xlsx csv)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSORA_BUILD_FUZZ=ON -DTESSORA_BUILD_BENCH=OFF >/dev/null
for t in "${targets[@]}"; do
  extra=()
  case "$t" in
    package) target=fuzz_file_package; binary=build-fuzz/tests/shared/fuzz/fuzz_file_package
             seeds=(tests/fixtures/package); max_len=4096 ;;
    json)    target=fuzz_json_rows; binary=build-fuzz/tests/exchange/load/fuzz/fuzz_json_rows
             seeds=(tests/fixtures/jsonrows); max_len=4096 ;;
    xls|xlsx|csv) target=fuzz_sheet_$t; binary=build-fuzz/tests/platform/sheet/fuzz/fuzz_sheet_$t
             seeds=(tests/fixtures/sheet/fuzz/$t); max_len=65536
             if [ "$t" = xls ]; then extra=(-fork=1 -ignore_crashes=1); fi ;;
    *) echo "unknown fuzz target: $t" >&2; exit 2 ;;
  esac
  cmake --build build-fuzz -j "$(nproc)" --target "$target"
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  for s in "${seeds[@]}"; do cp "$s"/* "$corpus"/; done
  if [ -d "tests/fixtures/sheet/fuzz/$t" ]; then
    # The office suite's files and the small hostile ones start it off as well.
    find tests/fixtures/sheet -maxdepth 1 -name "*.$t" -exec cp {} "$corpus"/ \;
    find tests/fixtures/sheet/hostile -name "*.$t" -size -64k -exec cp {} "$corpus"/ \;
  fi
  found="build-fuzz/found/$target"
  mkdir -p "$found"
  LSAN_OPTIONS="suppressions=$PWD/tests/platform/sheet/fuzz/lsan.supp" \
    "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" "${extra[@]}" "$corpus"
  rm -rf "$corpus"
done
