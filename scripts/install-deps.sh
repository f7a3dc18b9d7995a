#!/usr/bin/env bash
# Installs the Debian 12 (bookworm) packages one make target needs, only those missing.
#   install-deps.sh run     the build of the two programs (make run, make build)
#   install-deps.sh test    the same, plus what the tests and the end-to-end checks call (make test)
#   install-deps.sh package the build, plus the Debian package tools CPack calls (make package)
#   install-deps.sh bench   the build, plus the benchmark library and the peers the bench measures against
#   install-deps.sh fuzz    the build, plus the clang compiler and its fuzzing runtime
# Without root and without sudo it names what is missing and the command to install it, then stops.
set -euo pipefail

# fonts-liberation: Liberation Sans has Arial's metrics, for which every fixed window layout was drawn.
# librsvg2-bin renders the icon's PNG sizes at build time; qt6-wayland lets both programs run in a Wayland session;
# QtKeychain keeps the sync account's password in the desktop's secret store.
BUILD=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n qt6-wayland
  libmagick++-dev libxlsxwriter-dev libicu-dev
  fonts-liberation librsvg2-bin qtkeychain-qt6-dev
)
# fonts-urw-base35: Nimbus Sans, a face many desktops have beside ours, so the tests see that ours is chosen.
# The desktop checks: Desktop Entry and metainfo validators, the package tools, a private session bus with
# a tray host of the tests' own, a headless Wayland compositor read through the accessibility bus, and an
# independent vCard parser that reads our exports.
TEST=(xvfb xauth x11-utils xdotool trayer imagemagick python3-openpyxl libglib2.0-bin xdg-utils fonts-urw-base35
  desktop-file-utils appstream dpkg-dev fakeroot file
  dbus python3-dbus python3-gi weston at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-vobject
  radicale gnome-keyring libsecret-tools openssl)
# abook's conversion is the peer of loading the contact list; the X11 headers serve the program that
# times a window's appearance; the sync is measured against a local Radicale; ImageMagick's convert is the
# photo import's peer; the starts and the tracker at rest are watched under a private X server with a tray
# host and a session bus, as on a desktop.
BENCH=(libbenchmark-dev abook libx11-dev radicale openssl imagemagick xvfb trayer dbus)
FUZZ=(clang-14 libclang-rt-14-dev)
# dpkg-shlibdeps (dpkg-dev) finds the package's library dependencies; it calls objdump and file.
PACKAGE=(dpkg-dev file)

packages=("${BUILD[@]}")
case "${1:-run}" in
  run) ;;
  test) packages+=("${TEST[@]}") ;;
  package) packages+=("${PACKAGE[@]}") ;;
  bench) packages+=("${BENCH[@]}") ;;
  fuzz) packages+=("${FUZZ[@]}") ;;
  *) echo "usage: $0 [run|test|package|bench|fuzz]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
  run_as_root=(sudo)
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them as root, then run make again:" >&2
  echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
