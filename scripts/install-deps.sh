#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need,
# but only those that are missing (apt-get needs root or sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite libqt6sql6-odbc tdsodbc libsqlite3-dev qtkeychain-qt6-dev qt6-translations-l10n
  libssl-dev libsodium-dev libpugixml-dev zlib1g-dev libx11-dev libgl-dev
  libbenchmark-dev rapidjson-dev libxlsxwriter-dev
  libxslt1-dev qt6-webengine-dev
  libqrencode-dev libzbar-dev qt6-pdf-dev
  xvfb xauth python3 python3-zeep python3-openpyxl openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Kurulacak paketler: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
