#!/bin/sh
# bench: long
# Programs and verifies 1 MiB on each of four virtual boxes at once at USB
# full-speed pace (about two minutes a run), beside one box alone: the wall
# time, which the host must not stretch.
#   bench/boxes/run_pace.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/boxes_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the target boxes_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,spread,goal,met"
"$bench" pace "${VELK_BOXES_PACE_ROUNDS:-1}"
