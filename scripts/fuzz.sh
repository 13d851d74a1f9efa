#!/bin/sh
# Builds the column-file fuzzer with clang into build-fuzz/ and runs it for a
# bounded time (ORINOTE_FUZZ_SECONDS, 60 by default). The corpus it grows
# lives in a temporary folder; only the hand-made seeds are kept in the tree.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ORINOTE_FUZZ_BUILD_DIR:-"$ROOT/build-fuzz"}
SECONDS_TO_RUN=${ORINOTE_FUZZ_SECONDS:-60}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DORINOTE_FUZZ=ON >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target columnfile_fuzz

CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT INT TERM
cp "$ROOT"/tests/fuzz/corpus/* "$CORPUS"/

# Exits non-zero, keeping the crashing input in $BUILD, if a property fails.
"$BUILD/tests/fuzz/columnfile_fuzz" "$CORPUS" \
    -dict="$ROOT/tests/fuzz/columnfile.dict" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
    -artifact_prefix="$BUILD/" -print_final_stats=1
