#!/bin/sh
# Loads Intel HEX (16- and 32-byte records) and binary images of 1, 16 and 64
# MiB of random data through the program's image reader and, on the same
# files, converts them with objcopy and srec_cat. Every run is a fresh
# process timed from outside, ours (file_once, which loads one image and
# exits) and the tools alike, in rounds of one run each taken in turn. Prints
# rows: figure, ours, reference, ratio, spread, goal, met (see
# bench/support/figures.sh). Times are wall milliseconds.
#
# Memory is the peak resident memory of the loading process above that of
# the same process loading an empty file (the baseline of a load), per image
# byte, taken in the same rounds.
#
#   bench/images/run.sh [build folder]     (default: build/)
#   VELK_BENCH_RUNS=N rounds (5), VELK_IMAGE_SIZES="1 16 64" sizes in MiB,
#   VELK_SREC_SIZES="1 16" the sizes srec_cat converts too (it has no goal,
#   and 64 MiB would take it minutes)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
. "$root/bench/support/figures.sh"
timer="$build_dir/bin/process_timer"
once="$build_dir/bin/file_once"
runs=${VELK_BENCH_RUNS:-5}
srec_sizes=" ${VELK_SREC_SIZES:-1 16} "

for program in "$timer" "$once"; do
    if [ ! -x "$program" ]; then
        echo "no $program: build the targets process_timer and file_once first" >&2
        exit 1
    fi
done
for tool in objcopy srec_cat; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/install-deps.sh" >&2
        exit 1
    fi
done

# On disk beside the build, not in a memory file system: the loads read files
# as a user's would be read.
work=$(mktemp -d "${TMPDIR:-/tmp}/velk-image-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
: >"$work/empty.hex"
: >"$work/empty.bin"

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

rows=""
add_row() {
    rows="$rows$1
"
}

# measure LABEL SIZE IMAGE OBJCOPY_FORMAT SREC_FORMAT EMPTY OBJCOPY_GOAL
# MEMORY_GOAL: the rows of one image, srec_cat's only at the sizes it is
# asked for. The conversions write to a file, as a load keeps the image; the
# output is overwritten, never grown.
measure() {
    label=$1 size=$2 image=$3 empty=$6 speed_goal=$7 memory_goal=$8
    set -- "$@" @objcopy objcopy -I "$4" -O binary "$3" "$work/out.bin"
    case $srec_sizes in
    *" $2 "*) set -- "$@" @srec_cat srec_cat "$3" "$5" -o "$work/out.bin" -binary ;;
    esac
    shift 8
    "$timer" "$runs" @ours "$once" image "$image" "$@" @empty "$once" image-empty "$empty" \
        >"$work/runs"
    add_row "$(compare_row "$work/runs" ours objcopy "$label $size MiB load ms vs objcopy" \
        "$speed_goal")"
    if grep -q '^srec_cat ' "$work/runs"; then
        add_row "$(compare_row "$work/runs" ours srec_cat "$label $size MiB load ms vs srec_cat" -)"
    fi
    # What of ours is the process itself: starting, loading nothing, exiting
    # (once a size, beside the cheapest conversion).
    if [ "$label" = BIN ]; then
        add_row "$(compare_row "$work/runs" empty objcopy \
            "$label $size MiB: empty load ms (process alone) vs objcopy" -)"
    fi
    add_row "$(memory_row "$work/runs" ours empty $((size * 1048576)) \
        "$label $size MiB load peak MiB vs empty load (ratio: bytes per image byte)" \
        "$memory_goal")"
}

for size in ${VELK_IMAGE_SIZES:-1 16 64}; do
    make_images "$size"
    # Speed goals: Intel HEX at most half objcopy's time from 16 MiB on (the
    # 32-byte records at most objcopy's), binary at most objcopy's at 16 MiB
    # and twice it otherwise. Memory: at most 1.1 bytes per image byte from
    # 16 MiB on; below, the baseline's noise outweighs the image.
    hex_goal="<=0.5" hex32_goal="<=1.0" bin_goal="<=2.0" memory_goal="<=1.1"
    [ "$size" = 16 ] && bin_goal="<=1.0"
    [ "$size" = 1 ] && hex_goal=- hex32_goal=- memory_goal=-
    measure HEX "$size" "$work/image_${size}m.hex" ihex -intel "$work/empty.hex" \
        "$hex_goal" "$memory_goal"
    measure "HEX 32-byte records" "$size" "$work/image_${size}m_32.hex" ihex -intel \
        "$work/empty.hex" "$hex32_goal" "$memory_goal"
    measure BIN "$size" "$work/image_${size}m.bin" binary -binary "$work/empty.bin" \
        "$bin_goal" "$memory_goal"
    rm -f "$work"/image_"$size"m* "$work/out.bin"
done

print_rows "$rows"
