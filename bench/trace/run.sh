#!/bin/sh
# Asks a traceability log of 1,000,000 records for one serial number through
# velkprog-cli, each run a fresh process timed from outside, beside the same
# question to an empty log: figure, ours, reference, ratio, spread, goal, met.
# The goal is on ours itself: the answer within 50 ms.
#   bench/trace/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
for program in velkprog-cli trace_fill process_timer; do
    if [ ! -x "$build_dir/bin/$program" ]; then
        echo "no $build_dir/bin/$program: build the target trace_fill first" >&2
        exit 1
    fi
done
. "$root/bench/support/figures.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build_dir/bin/trace_fill" "$work/large.db" 1000000
"$build_dir/bin/trace_fill" "$work/empty.db" 0
# (the command line comes with trace_fill)
cli="$build_dir/bin"/velkprog-cli
"$build_dir/bin/process_timer" 15 \
    @large "$cli" --log-db "$work/large.db" log --serial 765432 --format json \
    @empty "$cli" --log-db "$work/empty.db" log --serial 765432 --format json >"$work/runs"

row=$(compare_row "$work/runs" large empty "log --serial of 1,000,000 records (ms)" "-")
# The goal is the time itself: ours within 50 ms. Fields are counted from the
# right, as the figure holds commas.
print_rows "$(printf '%s\n' "$row" | awk -F, -v OFS=, '{ $(NF - 1) = "ours<=50ms"; $NF = $(NF - 5) <= 50 ? "yes" : "no"; print }')
"
