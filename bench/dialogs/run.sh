#!/bin/sh
# Runs the compare dialog benchmark three times and prints the run with the
# median time ratio, with its memory row: figure, ours, reference, ratio, goal,
# met. A display is needed; without one it runs under xvfb-run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/compare_bench"

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target compare_bench first" >&2
    exit 1
fi

run() {
    if [ -n "${DISPLAY:-}" ]; then
        "$bench"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"
    fi
}

runs=""
for attempt in 1 2 3; do
    # The two result lines of one run, joined with "|".
    runs="$runs$(run | tail -n 2 | paste -sd '|')
"
done
echo "figure,ours,reference,ratio,goal,met"
# The time ratio is the fourth field of the first line.
printf '%s' "$runs" | sort -t, -k4,4g | sed -n 2p | tr '|' '\n'
