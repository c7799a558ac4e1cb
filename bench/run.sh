#!/bin/sh
# Runs every benchmark of the project, each beside its reference in the same
# run, and prints one table: figure, ours, reference, ratio, goal, met.
#
#   bench/run.sh [--markdown] [build folder]     (default: build/)
#
# The build folder is brought up to date first, benchmarks included. A
# benchmark is a script bench/run_*.sh or bench/*/run.sh taking the build
# folder as its argument and printing those six columns, as CSV or as a table
# whose columns are at least two spaces apart; a new one is picked up by its
# name. The output log benchmark needs a display and starts its own Xvfb when
# there is none. Benchmarks time the machine they run on: run them on a quiet
# one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=text
if [ "${1:-}" = --markdown ]; then
    format=markdown
    shift
fi
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}

VELK_BUILD_DIR="$build_dir" "$root/scripts/build.sh" -DVELK_BUILD_BENCH=ON >&2

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT INT TERM
status=0
for script in "$root"/bench/run_*.sh "$root"/bench/*/run.sh; do
    [ -f "$script" ] || continue
    name=${script#"$root/"}
    echo "running $name" >&2
    if ! output=$(sh "$script" "$build_dir"); then
        echo "$name failed" >&2
        echo "$name: failed,-,-,-,-,no" >>"$rows"
        status=1
        continue
    fi
    # One row a line as CSV; the header lines go.
    printf '%s\n' "$output" | awk '
        { sub(/[ \t]+$/, "") }
        $0 == "" { next }
        {
            if (gsub(/,/, ",") >= 5) line = $0
            else { line = $0; gsub(/  +/, ",", line) }
            if (line !~ /^figure,/) print line
        }' >>"$rows"
done

awk -F, -v format="$format" '
    BEGIN { n = 1; split("figure,ours,reference,ratio,goal,met", header, ","); for (i = 1; i <= 6; ++i) cell[1, i] = header[i] }
    { ++n; for (i = 1; i <= 6; ++i) cell[n, i] = $i }
    END {
        for (r = 1; r <= n; ++r)
            for (i = 1; i <= 6; ++i)
                if (length(cell[r, i]) > width[i]) width[i] = length(cell[r, i])
        for (r = 1; r <= n; ++r) {
            line = format == "markdown" ? "|" : ""
            for (i = 1; i <= 6; ++i) {
                if (format == "markdown") line = line " " cell[r, i] " |"
                else line = line sprintf("%-" width[i] "s  ", cell[r, i])
            }
            sub(/ +$/, "", line)
            print line
            if (r == 1 && format == "markdown") print "|---|---:|---:|---:|---|---|"
        }
    }' "$rows"
exit "$status"
