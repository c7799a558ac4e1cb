#!/bin/sh
# Sets up the machine, builds the application and starts it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$build_dir/bin/velkprog-demo"
