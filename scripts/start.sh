#!/usr/bin/env bash
# Builds the programs and the libraries they load (no tests, no benchmarks) in build-release/,
# the Release build scripts/test.sh, the benchmarks and CI share, prepares a program folder in
# run/ (the programs with the deploy/ files beside them) and starts Tessora there. A fresh folder
# gets its database with a demo data load imported first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/deps.sh
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target program_folder tessora_demoimport -j "${TESSORA_JOBS:-$(nproc)}"
mkdir -p run
# The programs are replaced whole (a running copy keeps its own file until it ends).
for f in "$build"/bin/*; do
  if [ -f "$f" ]; then
    cp -f "$f" "run/.$(basename "$f").new"
    mv -f "run/.$(basename "$f").new" "run/$(basename "$f")"
  fi
done
# Shipped files: copied when missing, so a running installation keeps its own settings and data.
(cd deploy && find . -type f) | while read -r f; do
  if [ ! -e "run/$f" ]; then
    mkdir -p "run/$(dirname "$f")"
    cp "deploy/$f" "run/$f"
  fi
done
[ -f run/settings.conf ] && chmod 600 run/settings.conf
# A fresh folder: the database with a demo load (customers, branches, conditions, terms, products)
# as if the distributor had sent it, so that "Criar Pedido" has something to show at once.
if [ ! -e run/DB/SB1.gdb ]; then
  echo "Fresh program folder: importing a demo data load (scale ${TESSORA_DEMO_SCALE:-0.1})"
  "$build"/tools/tessora-demoimport --scale "${TESSORA_DEMO_SCALE:-0.1}" run
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb (nothing will be seen; end it with Ctrl+C)"
  exec xvfb-run -a -s "-screen 0 1280x800x24" ./run/tessora
fi
exec ./run/tessora
