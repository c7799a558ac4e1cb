#!/bin/sh
# bench: long
# What logging to a PostgreSQL server adds to programming 1 MiB through
# velkprog-cli against the virtual box at USB full-speed pace (1 ms a report,
# about a minute a run): the same run with --log-db postgresql://... beside
# --no-log, taken in turn, fresh processes, wall time. The server is a
# throw-away one of the benchmark's own (tests/support/pg-server.sh) that
# flushes every commit to disk, as a line's server does.
#   bench/trace/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
cli="$build_dir/bin/velkprog-cli"
rounds=${VELK_BENCH_ROUNDS:-3}
if [ ! -x "$cli" ]; then
    echo "no $cli: build the target velkprog-cli first" >&2
    exit 1
fi
work=$(mktemp -d /tmp/velk-trace-bench.XXXXXX)
server="$work/server"
cleanup() {
    "$root/tests/support/pg-server.sh" remove "$server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
"$root/tests/support/pg-server.sh" start "$server" --durable >/dev/null
address=$(sed 's|/postgres?|/velk_bench?|' "$server/url")
psql "$(cat "$server/url")" -q -c "CREATE DATABASE velk_bench"
head -c 1048576 /dev/urandom >"$work/image.bin"

# Wall seconds of one program run with the given logging options.
run() {
    start=$(date +%s.%N)
    "$cli" --virtual --device MR3210 --flash "$work/image.bin" "$@" program >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }'
}

: >"$work/rounds"
i=0
while [ "$i" -lt "$rounds" ]; do
    plain=$(run --no-log)
    logged=$(run --log-db "$address" --station bench)
    echo "$logged $plain" >>"$work/rounds"
    i=$((i + 1))
done
# Every run must have left its record: a benchmark of a log that failed
# would be no benchmark.
records=$("$cli" --log-db "$address" log --format csv | grep -c '^record,' || true)
if [ "$records" -ne "$rounds" ]; then
    echo "expected $rounds records on the server, found $records" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,spread,goal,met"
sort -n -k1 "$work/rounds" | awk -v n="$rounds" '
    { ours[NR] = $1; ref[NR] = $2; ratio[NR] = $1 / $2 }
    END {
        # Median of each column and of the rounds ratios; spread lowest..highest.
        m = int((n + 1) / 2)
        for (i = 1; i <= n; ++i) r[i] = ratio[i]
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
        for (i = 1; i <= n; ++i) o[i] = ours[i]
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (o[j] < o[i]) { t = o[i]; o[i] = o[j]; o[j] = t }
        for (i = 1; i <= n; ++i) p[i] = ref[i]
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (p[j] < p[i]) { t = p[i]; p[i] = p[j]; p[j] = t }
        printf "program 1 MiB via velkprog-cli logging to PostgreSQL: wall s vs --no-log,%.2f,%.2f,%.4f,%.4f..%.4f,<=1.01,%s\n",
            o[m], p[m], r[m], r[1], r[n], r[m] <= 1.01 ? "yes" : "no"
    }'
