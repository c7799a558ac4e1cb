#!/bin/sh
# Programs and verifies 1 MiB on each of four virtual boxes at once, with no
# delay per report, beside one box alone: the host CPU time per block.
#   bench/boxes/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/boxes_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the target boxes_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,spread,goal,met"
"$bench" cpu 5
