#!/bin/sh
# bench: long
# Programs 1 MiB through velkprog-cli against the virtual box at USB
# full-speed pace (1 ms a report; about a minute a run) with the operation
# recorded in the traceability log, beside the same run with --no-log, the
# two interleaved: figure, ours, reference, ratio, spread, goal, met.
#   bench/trace/run_overhead.sh [build folder]     (default: build/)
#   VELK_BENCH_ROUNDS (default 3) sets the rounds.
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

# 1 MiB for the catalogue's MR3210, whose Flash is 1 MiB at 0; a fresh
# virtual chip each run.
head -c 1048576 /dev/urandom >"$work/image.bin"
# A log that already holds a working day of records, as a line's would.
"$build_dir/bin/trace_fill" "$work/trace.db" 20000
# (the command line comes with trace_fill)
cli="$build_dir/bin"/velkprog-cli
"$build_dir/bin/process_timer" "${VELK_BENCH_ROUNDS:-3}" \
    @logged "$cli" --virtual --virtual-delay 1 --log-db "$work/trace.db" program --device MR3210 \
    --flash "$work/image.bin" \
    @unlogged "$cli" --virtual --virtual-delay 1 --no-log program --device MR3210 \
    --flash "$work/image.bin" >"$work/runs"
print_rows "$(compare_row "$work/runs" logged unlogged "program 1 MiB at USB pace, logged vs --no-log (ms)" "<=1.01")
"
