#!/bin/sh
# Loads a Motorola S-record image and an ELF executable of 16 MiB of random
# data through the program's image reader and converts the same files to
# binary with objcopy. Every run is a fresh process timed from outside, ours
# (file_once, which loads one image and exits) and objcopy alike, in rounds
# of one run each taken in turn. Prints rows: figure, ours, reference, ratio,
# spread, goal, met (see bench/support/figures.sh). Times are wall
# milliseconds.
#
# Memory is the peak resident memory of the loading process above that of
# the same process loading an empty file, per image byte, in the same rounds.
#
#   bench/images/run_formats.sh [build folder]     (default: build/)
#   VELK_BENCH_RUNS=N rounds (5), VELK_FORMAT_SIZES="16" sizes in MiB
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
. "$root/bench/support/figures.sh"
timer="$build_dir/bin/process_timer"
once="$build_dir/bin/file_once"
runs=${VELK_BENCH_RUNS:-5}

for program in "$timer" "$once"; do
    if [ ! -x "$program" ]; then
        echo "no $program: build the targets process_timer and file_once first" >&2
        exit 1
    fi
done
for tool in objcopy ld; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/install-deps.sh" >&2
        exit 1
    fi
done

# On disk beside the build, not in a memory file system.
work=$(mktemp -d "${TMPDIR:-/tmp}/velk-format-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
: >"$work/empty.srec"
: >"$work/empty.elf"

# Random data as objcopy writes it in S3 records of 16 bytes (from the usual
# Flash address, so every record needs its 32-bit address), and linked by ld
# into one loadable segment there.
make_images() {
    head -c $(($1 * 1048576)) /dev/urandom >"$work/image_$1m.bin"
    objcopy -I binary -O srec --srec-forceS3 --change-addresses 0x08000000 \
        "$work/image_$1m.bin" "$work/image_$1m.srec"
    echo 'SECTIONS { . = 0x08000000; .text : { *(.data) } }' >"$work/flash.ld"
    ld -m elf_i386 --oformat elf32-i386 -T "$work/flash.ld" -b binary "$work/image_$1m.bin" \
        -o "$work/image_$1m.elf"
    rm -f "$work/image_$1m.bin"
}

rows=""
add_row() {
    rows="$rows$1
"
}

# measure LABEL SIZE IMAGE OBJCOPY_INPUT EMPTY SPEED_GOAL MEMORY_GOAL
measure() {
    label=$1 size=$2 image=$3 input=$4 empty=$5 speed_goal=$6 memory_goal=$7
    # shellcheck disable=SC2086 # the input option is one or no word
    "$timer" "$runs" @ours "$once" image "$image" \
        @objcopy objcopy $input -O binary "$image" "$work/out.bin" \
        @empty "$once" image-empty "$empty" >"$work/runs"
    add_row "$(compare_row "$work/runs" ours objcopy "$label $size MiB load ms vs objcopy" \
        "$speed_goal")"
    add_row "$(memory_row "$work/runs" ours empty $((size * 1048576)) \
        "$label $size MiB load peak MiB vs empty load (ratio: bytes per image byte)" \
        "$memory_goal")"
}

for size in ${VELK_FORMAT_SIZES:-16}; do
    make_images "$size"
    # Goals from 16 MiB on: S-record at most half objcopy's time and 1.1
    # bytes per image byte, ELF at most objcopy's time (a copy either way).
    srec_goal=- elf_goal=- memory_goal=-
    if [ "$size" -ge 16 ]; then
        srec_goal="<=0.5" elf_goal="<=1.0" memory_goal="<=1.1"
    fi
    measure S-record "$size" "$work/image_${size}m.srec" "-I srec" "$work/empty.srec" \
        "$srec_goal" "$memory_goal"
    measure "ELF (one segment)" "$size" "$work/image_${size}m.elf" "" "$work/empty.elf" \
        "$elf_goal" -
    rm -f "$work"/image_"$size"m* "$work/out.bin"
done

print_rows "$rows"
