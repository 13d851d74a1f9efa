#!/bin/sh
# Sets up, builds and runs every test headless; then the same suite again in
# build-asan/ under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# column-file fuzzer for a bounded time (scripts/fuzz.sh).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ORINOTE_BUILD_DIR:-"$ROOT/build"}
ASAN_BUILD=${ORINOTE_ASAN_BUILD_DIR:-"$ROOT/build-asan"}
export QT_QPA_PLATFORM=offscreen

"$ROOT/scripts/setup.sh" --tests
(cd "$BUILD" && ctest --output-on-failure --parallel "$(nproc)")

echo "== The suite under AddressSanitizer and UndefinedBehaviorSanitizer"
ORINOTE_BUILD_DIR=$ASAN_BUILD \
ORINOTE_CMAKE_ARGS="${ORINOTE_CMAKE_ARGS:-} -DORINOTE_SANITIZE=ON -DORINOTE_BUILD_BENCH=OFF" \
    "$ROOT/scripts/setup.sh" --tests
(cd "$ASAN_BUILD" &&
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --parallel "$(nproc)")

echo "== Fuzzing the column-file reader"
"$ROOT/scripts/fuzz.sh"
