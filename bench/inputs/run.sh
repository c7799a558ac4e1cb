#!/bin/sh
# Runs the input-size benchmark: the time per entry of product lists and
# device descriptions at 40,000 entries beside that at 1,000 entries, in the
# same run. Prints figure, ours, reference, ratio, goal, met.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/inputs_bench"

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target inputs_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,goal,met"
"$bench"
