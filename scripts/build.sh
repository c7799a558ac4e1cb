#!/bin/sh
# Configures and builds the project into build/ (or $VELK_BUILD_DIR).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_BUILD_DIR:-"$root/build"}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
