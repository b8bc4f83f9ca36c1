#!/usr/bin/env bash
# Builds everything and runs all tests (the build folder and type as in scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir "${TESSORA_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
