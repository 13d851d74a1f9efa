#!/bin/sh
# Installs what is missing (Debian 12), then configures and builds into build/.
# Safe to run again: installed packages and an existing build are reused.
#
#   setup.sh           the run tier: what building and starting the program needs
#   setup.sh --tests   the run tier and the test tier: tests, benches, fuzzer,
#                      real-window and packaging checks, and a build with them
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ORINOTE_BUILD_DIR:-"$ROOT/build"}

TESTS=OFF
case "${1:-}" in
    --tests) TESTS=ON ;;
    "") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

# Run tier: the compiler, CMake, Qt 6 Widgets and SVG, the libraries the
# programs link, the fonts the windows draw with, and Qt's own translations
# (its context menus and buttons in Japanese). One package a line.
RUN_PACKAGES="
  g++
  cmake
  make
  pkgconf
  qt6-base-dev
  qt6-base-dev-tools
  qt6-svg-dev
  libgl-dev
  libxcb1-dev
  zlib1g-dev
  fonts-ipafont-gothic
  fonts-dejavu-extra
  qt6-translations-l10n
"

# Test tier: GoogleTest, libcsv (what the CSV reader is checked against),
# Google Benchmark, the fuzzer (clang, libFuzzer,
# symbolizer), the real-window test (an X server, three window managers, the
# Wayland compositor weston and Qt's Wayland plugin, AT-SPI and its Python
# client, a driver, the clipboard, screenshots), the package checks
# (dpkg-shlibdeps runs `file`, appstream validates the metainfo) and the
# Japanese locale the tests run in.
TEST_PACKAGES="
  libgtest-dev
  libcsv-dev
  libbenchmark-dev
  clang
  libclang-rt-14-dev
  llvm
  xvfb
  xdotool
  xclip
  imagemagick
  openbox
  icewm
  fluxbox
  weston
  qt6-wayland
  dbus
  at-spi2-core
  python3-pyatspi
  wmctrl
  x11-utils
  dpkg-dev
  file
  desktop-file-utils
  appstream
  locales
  python3-vobject
  khard
"

PACKAGES="$RUN_PACKAGES ${ORINOTE_EXTRA_PACKAGES:-}"
[ "$TESTS" = OFF ] || PACKAGES="$PACKAGES $TEST_PACKAGES"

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

# Qt's texts are tested under ja_JP.UTF-8, which locales builds only on request.
if [ "$TESTS" = ON ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    echo "Generating the ja_JP.UTF-8 locale"
    $SUDO sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
fi

# Both tiers share one build folder: switching only reconfigures, the
# program's objects are the same either way.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORINOTE_BUILD_TESTS=$TESTS -DORINOTE_BUILD_BENCH=$TESTS ${ORINOTE_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
