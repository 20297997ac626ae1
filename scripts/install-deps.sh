#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Ledgio need.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential clang libclang-rt-14-dev cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-httpserver-dev qt6-websockets-dev
  qcoro-qt6-dev qtkeychain-qt6-dev qt6-pdf-dev qt6-charts-dev libqt6opengl6-dev
  nlohmann-json3-dev libsqlite3-dev libbenchmark-dev
  libpam0g-dev libserialport-dev
  libgl-dev libxkbcommon-dev
  fonts-noto-color-emoji qt6-translations-l10n
  xvfb xauth dbus-x11 tzdata
  poppler-utils python3 zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
