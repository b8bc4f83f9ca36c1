#!/usr/bin/env bash
# Builds in Release into build-release/ (benchmarks are measured optimised only; the build
# scripts/start.sh, scripts/test.sh and CI share) and runs every
# benchmark, each against a floor doing the same work in the same run (bench/README.md), then
# prints the table of benches, floors and aims. A failing benchmark does not stop the others; the
# script fails at the end when any did.
#   bash scripts/bench.sh [load scale]   (default 1 = the full demo load; CI uses a small one)
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
scale="${1:-1}"
export TESSORA_BUILD_DIR="${TESSORA_BUILD_DIR:-build-release}" TESSORA_BUILD_TYPE="${TESSORA_BUILD_TYPE:-Release}"
if [ -z "${TESSORA_BENCH_NO_BUILD:-}" ]; then
  bash scripts/build.sh || exit 1
fi
dir="$TESSORA_BUILD_DIR"
failed=()
run() {
  local name="$1"; shift
  echo "=== $name $*"
  local start=$SECONDS
  if ! "$dir/bench/$name" "$@"; then
    failed+=("$name")
  fi
  echo "=== $name: $((SECONDS - start)) s"
}
run db/bench_db
run package/bench_package
run load/bench_load --scale "$scale"
run json/bench_json_rows --scale "$scale"
run sheet/bench_sheet
run products/bench_products --scale "$scale"
run productsui/bench_product_window --scale "$scale"
run productsui/bench_sheet_window --scale "$scale"
run items/bench_items --scale "$scale"
run manager/bench_manager --scale "$scale"
run start/bench_start --scale "$scale"
run pricing/bench_pricing
run commclient/bench_download
echo
sed -n '/<!-- table -->/,/<!-- \/table -->/p' bench/README.md | grep '^|'
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
