#!/bin/sh
# Runs the benchmarks of the project, each beside its reference in the same
# run, and prints one table: figure, ours, reference, ratio (the median of the
# rounds' ratios), spread (their lowest..highest; "-" where a benchmark takes
# a single figure), goal, met.
#
#   bench/run.sh [--markdown] [--long] [build folder]
#
# A build folder given (as the argument or as VELK_BUILD_DIR) is used as it
# is, never rebuilt: a benchmark whose program is missing there shows as
# failed. Without one, the benchmarks run from build-bench/, which this script
# makes and brings up to date (only the benchmarks' targets).
#
# A benchmark is a script bench/*/run*.sh taking the build folder as its
# argument and printing CSV rows "figure,ours,reference,ratio,spread,goal,met"
# (or the same without spread); a new one is picked up by its name. Those
# marked "# bench: long" (the command line at USB pace, minutes a run) run
# only with --long. The GUI benchmarks need a display and start their own
# Xvfb when there is none. Benchmarks time the machine they run on: run them
# on a quiet one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=text
long=no
while [ $# -gt 0 ]; do
    case $1 in
    --markdown) format=markdown ;;
    --long) long=yes ;;
    -*)
        echo "unknown option $1" >&2
        exit 2
        ;;
    *) break ;;
    esac
    shift
done

is_long() { grep -q '^# bench: long' "$1"; }

# The targets the chosen benchmarks run: the programs their scripts name.
targets() {
    for script in "$root"/bench/*/run*.sh; do
        [ "$long" = yes ] || ! is_long "$script" || continue
        sed -n 's|.*\$build_dir/bin/\([a-z_-]*\).*|\1|p' "$script"
    done | sort -u
}

build_dir=${1:-${VELK_BUILD_DIR:-}}
if [ -z "$build_dir" ]; then
    build_dir="$root/build-bench"
    marker="$build_dir/.made-by-bench-run"
    if [ ! -e "$build_dir" ]; then
        mkdir -p "$build_dir"
        : >"$marker"
    fi
    if [ -e "$marker" ]; then
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVELK_BUILD_BENCH=ON >&2
        # Only targets this configuration has (the GUI ones need the GUI
        # libraries).
        known=$(cmake --build "$build_dir" --target help | sed -n 's/^\([a-z_-]*\): .*/\1/p')
        wanted=""
        for target in $(targets); do
            if printf '%s\n' "$known" | grep -qx "$target"; then
                wanted="$wanted $target"
            fi
        done
        # shellcheck disable=SC2086 # one word per target
        cmake --build "$build_dir" --parallel "$(nproc)" --target $wanted >&2
    else
        echo "$build_dir was not made by this script: using it as it is" >&2
    fi
fi

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT INT TERM
status=0
for script in "$root"/bench/*/run*.sh; do
    [ -f "$script" ] || continue
    name=${script#"$root/"}
    if [ "$long" = no ] && is_long "$script"; then
        echo "skipping $name (long; run with --long)" >&2
        continue
    fi
    echo "running $name" >&2
    if ! output=$(sh "$script" "$build_dir"); then
        echo "$name failed" >&2
        printf '%s: failed\t-\t-\t-\t-\t-\tno\n' "$name" >>"$rows"
        status=1
    fi
    # One row a line, its cells kept apart by tabs. Read from the right, as a
    # figure's text may hold commas ("65,536 rows"); the header lines go, a
    # row without spread gets "-". A spread is "low..high" or "-", which no
    # ratio is.
    printf '%s\n' "$output" | awk -F, '
        $0 == "" || $1 == "figure" { next }
        {
            spread = $(NF - 2) ~ /^(-|[-0-9.e+]+\.\.[-0-9.e+]+)$/
            tail = spread ? 6 : 5
            figure = $1
            for (i = 2; i <= NF - tail; ++i) figure = figure "," $i
            line = figure
            for (i = NF - tail + 1; i <= NF; ++i) {
                line = line "\t" $i
                if (!spread && i == NF - 2) line = line "\t-"
            }
            print line
        }' >>"$rows"
done

awk -F '\t' -v format="$format" '
    BEGIN {
        n = 1
        split("figure,ours,reference,ratio,spread,goal,met", header, ",")
        for (i = 1; i <= 7; ++i) cell[1, i] = header[i]
    }
    { ++n; for (i = 1; i <= 7; ++i) cell[n, i] = $i }
    END {
        for (r = 1; r <= n; ++r)
            for (i = 1; i <= 7; ++i)
                if (length(cell[r, i]) > width[i]) width[i] = length(cell[r, i])
        for (r = 1; r <= n; ++r) {
            line = format == "markdown" ? "|" : ""
            for (i = 1; i <= 7; ++i) {
                if (format == "markdown") line = line " " cell[r, i] " |"
                else line = line sprintf("%-" width[i] "s  ", cell[r, i])
            }
            sub(/ +$/, "", line)
            print line
            if (r == 1 && format == "markdown") print "|---|---:|---:|---:|---:|---|---|"
        }
    }' "$rows"
exit "$status"
