#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the programs need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev qt6-webengine-dev qt6-image-formats-plugins qt6-translations-l10n
  libfbclient2 firebird3.0-server-core firebird-dev
  libssl-dev openssl zlib1g-dev libzip-dev libfreexl-dev nlohmann-json3-dev rapidjson-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils openbox xdotool libxcb1-dev
  zip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
