#!/bin/sh
# Loads Intel HEX and binary images of 1, 16 and 64 MiB of data through
# ProgramFile and, in the same run and on the same files, converts them with
# objcopy and srec_cat. Prints one row per figure: figure, ours, reference,
# ratio, goal, met. Times are medians of several runs in milliseconds; memory
# is the peak resident memory of a load minus the resident memory before it,
# per image byte.
#
#   bench/run_image_bench.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/image_load_bench"
runs=${VELK_BENCH_RUNS:-5}

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target image_load_bench first" >&2
    exit 1
fi
for tool in objcopy srec_cat; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/install-deps.sh" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Random data as a binary image, and the same data as objcopy writes Intel HEX
# (16-byte records, segment records below 1 MiB, linear ones above), with CR
# LF line ends.
make_images() {
    head -c $(($1 * 1048576)) /dev/urandom >"$work/image_$1m.bin"
    objcopy -I binary -O ihex "$work/image_$1m.bin" "$work/image_$1m.hex"
    sed -i 's/\r*$/\r/' "$work/image_$1m.hex"
}

# Median wall time of a command in milliseconds.
time_command() {
    for run in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        echo $((end - start))
    done | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1e6 }'
}

# Our median load time in milliseconds and memory per image byte; one process
# per image so that no earlier load's memory is reused.
time_ours() {
    "$bench" "$1" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null |
        awk -F, '/_median"/ { printf "%.1f %.1f", $3, $NF }'
}

rows=""
row() {
    rows="$rows$1,$2,$3,$4,$5,$6
"
}

# ratio OURS REFERENCE
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# at_most VALUE LIMIT
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "yes" : "no" }'; }

for size in ${VELK_IMAGE_SIZES:-1 16 64}; do
    make_images "$size"
    hex="$work/image_${size}m.hex"
    bin="$work/image_${size}m.bin"

    set -- $(time_ours "$hex")
    hex_ours=$1 hex_memory=$2
    hex_objcopy=$(time_command objcopy -I ihex -O binary "$hex" "$work/out.bin")
    hex_srec=$(time_command srec_cat "$hex" -intel -o "$work/out.bin" -binary)
    set -- $(time_ours "$bin")
    bin_ours=$1 bin_memory=$2
    bin_objcopy=$(time_command objcopy -I binary -O binary "$bin" "$work/out.bin")
    bin_srec=$(time_command srec_cat "$bin" -binary -o "$work/out.bin" -binary)

    if [ "$size" != 1 ]; then
        row "HEX $size MiB load ms vs objcopy ihex->binary" "$hex_ours" "$hex_objcopy" \
            "$(ratio "$hex_ours" "$hex_objcopy")" "ratio <= 1" "$(at_most "$hex_ours" "$hex_objcopy")"
        memory_goal="<= 2" hex_met=$(at_most "$hex_memory" 2) bin_met=$(at_most "$bin_memory" 2)
    else
        row "HEX $size MiB load ms vs objcopy ihex->binary" "$hex_ours" "$hex_objcopy" \
            "$(ratio "$hex_ours" "$hex_objcopy")" "-" "-"
        memory_goal="-" hex_met="-" bin_met="-"
    fi
    row "HEX $size MiB load ms vs srec_cat intel->binary" "$hex_ours" "$hex_srec" \
        "$(ratio "$hex_ours" "$hex_srec")" "-" "-"
    row "BIN $size MiB load ms vs objcopy binary->binary" "$bin_ours" "$bin_objcopy" \
        "$(ratio "$bin_ours" "$bin_objcopy")" "ratio <= 2" \
        "$(at_most "$(ratio "$bin_ours" "$bin_objcopy")" 2)"
    row "BIN $size MiB load ms vs srec_cat binary->binary" "$bin_ours" "$bin_srec" \
        "$(ratio "$bin_ours" "$bin_srec")" "-" "-"
    row "HEX $size MiB memory bytes per image byte" "$hex_memory" "-" "-" "$memory_goal" "$hex_met"
    row "BIN $size MiB memory bytes per image byte" "$bin_memory" "-" "-" "$memory_goal" "$bin_met"
    rm -f "$hex" "$bin" "$work/out.bin"
done

printf 'figure,ours,reference,ratio,goal,met\n%s' "$rows" |
    awk -F, '{ for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
         END { for (r = 1; r <= NR; ++r) { for (i = 1; i <= 6; ++i) printf "%-*s  ", width[i], cell[r, i]; print "" } }'
