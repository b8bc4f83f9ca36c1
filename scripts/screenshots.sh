#!/usr/bin/env bash
# Saves pictures of the order window, the order manager and the kit list on the demo data, made
# the way the tests make these windows (offscreen, no display needed), for a look by eye:
#   scripts/screenshots.sh [folder]   (default: build-release/screenshots)
# Builds the test programs that hold them in the Release build folder of scripts/test.sh
# (TESSORA_BUILD_DIR, TESSORA_BUILD_TYPE as there) and runs each one's screenshot helper.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/deps.sh
dir="${TESSORA_BUILD_DIR:-build-release}"
out="$(realpath -m "${1:-$dir/screenshots}")"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${TESSORA_BUILD_TYPE:-Release}" >/dev/null
shots=(
  "orders/window/test_orders_window TFrmPedidosTest.Screenshot order-window"
  "orders/window/test_orders_window_orderdata OrderDataTest.Screenshot order-window-found-again"
  "orders/manager/test_orders_managerui OrderManagerWindowTest.Screenshot order-manager"
  "orders/kits/test_orders_kits KitsTest.Screenshot kit-list"
)
targets=()
for shot in "${shots[@]}"; do read -r program _ _ <<<"$shot"; targets+=("$(basename "$program")"); done
cmake --build "$dir" -j "${TESSORA_JOBS:-$(nproc)}" --target "${targets[@]}"
mkdir -p "$out"
for shot in "${shots[@]}"; do
  read -r program helper name <<<"$shot"
  TESSORA_SCREENSHOT="$out/$name.png" "$dir/tests/$program" --tessora-helper="$helper" >/dev/null
  echo "$out/$name.png"
done
