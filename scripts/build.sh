#!/usr/bin/env bash
# Configures and builds everything (programs, tests, benchmarks) with Ninja.
#   TESSORA_BUILD_DIR   the build folder (default build/)
#   TESSORA_BUILD_TYPE  the CMake build type (default RelWithDebInfo)
#   TESSORA_JOBS        parallel compile jobs (default: one per processor)
# Further arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/deps.sh
dir="${TESSORA_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${TESSORA_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" -j "${TESSORA_JOBS:-$(nproc)}"
