#!/bin/sh
# bench: long
# Programs and verifies 1 MiB through velkprog-cli against the virtual box at
# USB full-speed pace (about two minutes per run), beside the USB floor and
# the engine run in-process at the same pace: figure, ours, reference, ratio,
# goal, met.
#   bench/cli/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/cli_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the target cli_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,goal,met"
"$bench"
