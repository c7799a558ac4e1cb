#!/bin/sh
# Sets up the machine, builds everything and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)"
