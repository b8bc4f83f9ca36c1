#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs the package reader's fuzzer
# on a scratch copy of its seed corpus. Usage: scripts/fuzz.sh [seconds] (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSORA_BUILD_FUZZ=ON -DTESSORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_file_package
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fixtures/package/* "$corpus"/
./build-fuzz/tests/shared/fuzz/fuzz_file_package -max_total_time="${1:-60}" -max_len=4096 "$corpus"
