#!/bin/sh
# Runs the output log benchmark three times and prints the run with the median
# ratio, with the spread of the three: figure, ours, reference, ratio, spread,
# goal, met. A display is needed; without one it runs under xvfb-run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/log_bench"

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target log_bench first" >&2
    exit 1
fi

run() {
    if [ -n "${DISPLAY:-}" ]; then
        "$bench"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"
    fi
}

rows=""
for attempt in 1 2 3; do
    rows="$rows$(run | tail -n 1)
"
done
echo "figure,ours,reference,ratio,spread,goal,met"
# The ratio is the fourth field; the figure text holds no commas. The spread
# is the lowest and highest ratio of the three runs.
printf '%s' "$rows" | sort -t, -k4,4g | awk -F, -v OFS=, '
    { ratio[NR] = $4; row[NR] = $0 }
    END { $0 = row[2]; $4 = $4 "," ratio[1] ".." ratio[NR]; print }'
