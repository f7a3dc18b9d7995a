#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the end-to-end checks need, only those missing.
set -euo pipefail

# fonts-liberation: Arial's metrics, for which the fixed dialog layouts were drawn (DejaVu alone is wider).
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n
  libmagick++-dev libxlsxwriter-dev libicu-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  xvfb xauth x11-utils xdotool trayer imagemagick python3-openpyxl libglib2.0-bin xdg-utils
  clang-14 libclang-rt-14-dev
)

# `make bench` also needs abook, whose conversion is the peer of loading the contact list, and the X11
# headers of the program that times a window's appearance.
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(abook libx11-dev)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
