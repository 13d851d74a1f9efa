#!/bin/sh
# Installs what is missing (Debian 12), then configures and builds into build/.
# Safe to run again: installed packages and an existing build are reused.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ORINOTE_BUILD_DIR:-"$ROOT/build"}

PACKAGES="g++ cmake make pkgconf qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libgtest-dev libbenchmark-dev fonts-ipafont-gothic fonts-dejavu-extra"
# The fuzzer (clang, libFuzzer, symbolizer) and the package checks.
PACKAGES="$PACKAGES clang libclang-rt-14-dev llvm dpkg-dev desktop-file-utils"
# The real-window test: an X server, a driver, the clipboard and screenshots.
PACKAGES="$PACKAGES xvfb xdotool xclip imagemagick"
PACKAGES="$PACKAGES libcsv-dev python3 python3-vobject"  # orinote-book: libcsv-dev builds it (run tier); python3, python3-vobject test it
PACKAGES="$PACKAGES ${ORINOTE_EXTRA_PACKAGES:-}"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORINOTE_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
