#!/bin/sh
# Runs the configuration benchmark three times and prints, per figure, the run
# with the median ratio: figure, ours, reference, ratio, goal, met. Times are
# milliseconds of processor time.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/config_bench"

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target config_bench first" >&2
    exit 1
fi

rows=""
for attempt in 1 2 3; do
    rows="$rows$("$bench")
"
done
echo "figure,ours,reference,ratio,goal,met"
# One figure at a time; the ratio is the fourth field and no figure text holds
# a comma.
printf '%s' "$rows" | cut -d, -f1 | sort -u | while read -r figure; do
    printf '%s' "$rows" | grep -F "$figure," | sort -t, -k4,4g | sed -n 2p
done
