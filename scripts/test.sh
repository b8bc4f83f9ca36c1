#!/usr/bin/env bash
# Builds everything and runs all tests. By default in Release in build-release/, the folder
# scripts/start.sh, the benchmarks and CI build in, so one build serves them all; set
# TESSORA_BUILD_DIR and TESSORA_BUILD_TYPE for another (scripts/build.sh's build/ for debugging).
set -euo pipefail
cd "$(dirname "$0")/.."
export TESSORA_BUILD_DIR="${TESSORA_BUILD_DIR:-build-release}" TESSORA_BUILD_TYPE="${TESSORA_BUILD_TYPE:-Release}"
bash scripts/build.sh
ctest --test-dir "$TESSORA_BUILD_DIR" --output-on-failure -j "$(nproc)"
