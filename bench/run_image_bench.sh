#!/bin/sh
# Loads Intel HEX (16- and 32-byte records) and binary images of 1, 16 and 64
# MiB of data through ProgramFile and, in the same run and on the same files,
# converts them with objcopy and srec_cat. Prints one row per figure: figure,
# ours, reference, ratio, goal, met. Times are medians of several runs in
# milliseconds, the runs of ours and of the references taken in turn; memory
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

# Random data as a binary image; the same data as objcopy writes Intel HEX
# (16-byte records, segment records below 1 MiB, linear ones above) and as
# srec_cat writes it in 32-byte records, both with CR LF line ends.
make_images() {
    head -c $(($1 * 1048576)) /dev/urandom >"$work/image_$1m.bin"
    objcopy -I binary -O ihex "$work/image_$1m.bin" "$work/image_$1m.hex"
    srec_cat "$work/image_$1m.bin" -binary -o "$work/image_$1m_32.hex" -intel \
        -Output_Block_Size=32
    sed -i 's/\r*$/\r/' "$work/image_$1m.hex" "$work/image_$1m_32.hex"
}

# Wall time of one run of a command in milliseconds.
time_once() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}

median() {
    sort -n | awk '{ t[NR] = $1 } END { printf "%s", t[int((NR + 1) / 2)] }'
}

# Our load time in milliseconds and memory per image byte; one process per
# run so that no earlier load's memory is reused.
ours_once() {
    "$bench" "$1" --benchmark_repetitions=1 --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"load\// { printf "%.1f %.2f\n", $3, $NF }'
}

# measure IMAGE OBJCOPY_FORMAT SREC_FORMAT: sets ours, memory, objcopy and
# srec, each the median of the runs. One run of each is taken in turn, so a
# busy moment of the machine falls on all of them alike.
measure() {
    : >"$work/ours"
    : >"$work/memory"
    : >"$work/objcopy"
    : >"$work/srec"
    for run in $(seq "$runs"); do
        ours_once "$1" | awk '{ print $1 >> "'"$work/ours"'"; print $2 >> "'"$work/memory"'" }'
        time_once objcopy -I "$2" -O binary "$1" "$work/out.bin" >>"$work/objcopy"
        time_once srec_cat "$1" "$3" -o "$work/out.bin" -binary >>"$work/srec"
    done
    ours=$(median <"$work/ours")
    memory=$(median <"$work/memory")
    objcopy=$(median <"$work/objcopy")
    srec=$(median <"$work/srec")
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

# rows_for LABEL SIZE OBJCOPY_GOAL [small]: the rows of the image just
# measured. OBJCOPY_GOAL is the highest ratio to objcopy the goal allows; it
# holds for 1 MiB too only when "small" is given. Memory goals start at 16 MiB.
rows_for() {
    goal="ratio <= $3" met=$(at_most "$(ratio "$ours" "$objcopy")" "$3")
    memory_goal="<= 2" memory_met=$(at_most "$memory" 2)
    if [ "$2" = 1 ]; then
        memory_goal="-" memory_met="-"
        [ "${4:-}" = small ] || goal="-" met="-"
    fi
    row "$1 $2 MiB load ms vs objcopy" "$ours" "$objcopy" "$(ratio "$ours" "$objcopy")" \
        "$goal" "$met"
    row "$1 $2 MiB load ms vs srec_cat" "$ours" "$srec" "$(ratio "$ours" "$srec")" "-" "-"
    row "$1 $2 MiB memory bytes per image byte" "$memory" "-" "-" "$memory_goal" "$memory_met"
}

for size in ${VELK_IMAGE_SIZES:-1 16 64}; do
    make_images "$size"
    measure "$work/image_${size}m.hex" ihex -intel
    rows_for "HEX" "$size" 1
    measure "$work/image_${size}m_32.hex" ihex -intel
    rows_for "HEX 32-byte records" "$size" 1
    measure "$work/image_${size}m.bin" binary -binary
    rows_for "BIN" "$size" 2 small
    rm -f "$work"/image_"$size"m* "$work/out.bin"
done

printf 'figure,ours,reference,ratio,goal,met\n%s' "$rows" |
    awk -F, '{ for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
         END { for (r = 1; r <= NR; ++r) { for (i = 1; i <= 6; ++i) printf "%-*s  ", width[i], cell[r, i]; print "" } }'
