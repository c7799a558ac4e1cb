#!/bin/sh
# Automatic mode against the virtual box: how soon a placed board starts
# programming (median and worst of 40 boards against 500 ms), the looks at
# the socket that came during a board's operations, and the process's CPU
# while automatic mode waits for a board beside the same process idle (three
# interleaved rounds of 10 s): figure, ours, reference, ratio, spread, goal,
# met.
#   bench/automatic/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/automatic_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the target automatic_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,spread,goal,met"
"$bench" 40 3 10
