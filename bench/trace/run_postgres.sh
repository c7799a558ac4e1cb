#!/bin/sh
# bench: long
# Programs 1 MiB through velkprog-cli against the virtual box at USB
# full-speed pace (1 ms a report; about a minute a run) with the operation
# recorded on a PostgreSQL server, beside the same run with --no-log, the two
# interleaved: figure, ours, reference, ratio, spread, goal, met. The server
# is a throw-away one of the benchmark's own (tests/support/pg-server.sh,
# a Unix socket) that flushes every commit to disk, as a line's server does.
#   bench/trace/run_postgres.sh [build folder]     (default: build/)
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
server="$work/server"
pg_server="$root/tests/support/pg-server.sh"
cleanup() {
    "$pg_server" remove "$server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$pg_server" start "$server" --durable >/dev/null
psql "$(cat "$server/url")" -q -c "CREATE DATABASE velk_bench"
address=$(sed 's|/postgres?|/velk_bench?|' "$server/url")
head -c 1048576 /dev/urandom >"$work/image.bin"
# (the command line comes with trace_fill)
cli="$build_dir/bin"/velkprog-cli
"$build_dir/bin/process_timer" "${VELK_BENCH_ROUNDS:-3}" \
    @logged "$cli" --virtual --virtual-delay 1 --log-db "$address" program --device MR3210 \
    --flash "$work/image.bin" \
    @unlogged "$cli" --virtual --virtual-delay 1 --no-log program --device MR3210 \
    --flash "$work/image.bin" >"$work/runs"
print_rows "$(compare_row "$work/runs" logged unlogged "program 1 MiB at USB pace, logged to PostgreSQL vs --no-log (ms)" "<=1.01")
"
