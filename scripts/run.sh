#!/bin/sh
# Sets up, builds and starts Orinote in the current working directory, where
# the book files (net.data, secondstage.data, ...) live.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh"
exec "${ORINOTE_BUILD_DIR:-$ROOT/build}/app/orinote"
