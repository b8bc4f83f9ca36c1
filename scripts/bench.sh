#!/usr/bin/env bash
# Builds in Release into build-release/ (benchmarks are measured optimised only; the build
# scripts/start.sh, scripts/test.sh and CI share) and runs every
# benchmark. Each prints its ratio against a bare reference measured in the same run.
#   bash scripts/bench.sh [load scale]   (default 1 = the full demo load; CI uses a small one)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
scale="${1:-1}"
export TESSORA_BUILD_DIR="${TESSORA_BUILD_DIR:-build-release}" TESSORA_BUILD_TYPE=Release
bash scripts/build.sh
dir="$TESSORA_BUILD_DIR"
"$dir/bench/db/bench_db"
"$dir/bench/package/bench_package"
"$dir/bench/load/bench_load" --scale "$scale"
"$dir/bench/sheet/bench_sheet"
