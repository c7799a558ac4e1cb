#!/bin/sh
# Job files: loading and saving one with 1 MiB of Flash data beside plain
# JsonCpp on the same file, and one with a 16 MiB image beside loading the
# same image as Intel HEX. Prints rows: figure, ours, reference, ratio,
# spread, goal, met (see bench/support/figures.sh). Times are wall
# milliseconds, ours and the reference taken in turn, each run in a fresh
# process (file_once):
#
# - loads are timed from outside the process, start to exit, like the image
#   loads (process_timer);
# - a save is timed inside the process around the save alone, after the job
#   was loaded there, as a user saves a loaded job; the safe save forces the
#   file and its folder to disk and that wait counts. Its plain JsonCpp
#   reference writes the same document and forces it to disk too; the 16 MiB
#   save's reference is the HEX load timed the same way, around the load.
#
#   bench/catalogue/run.sh [build folder]     (default: build/)
#   VELK_BENCH_RUNS=N rounds (5)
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

# On disk, where job files live: forcing a file to disk must cost what it
# costs there.
work=$(mktemp -d "${TMPDIR:-/tmp}/velk-job-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# make_job MIB: job_MIB.pcf holding random Flash data from 0x08000000, as
# a_MIB.hex holds it, and b_MIB.hex the same with its last byte changed, so
# saving one over the other has something to write.
make_job() {
    head -c $(($1 * 1048576)) /dev/urandom >"$work/a.bin"
    cp "$work/a.bin" "$work/b.bin"
    printf '\377' | dd of="$work/b.bin" bs=1 seek=$(($1 * 1048576 - 1)) conv=notrunc 2>/dev/null
    for variant in a b; do
        objcopy -I binary -O ihex --change-addresses 0x08000000 "$work/$variant.bin" \
            "$work/${variant}_$1.hex"
    done
    rm -f "$work/a.bin" "$work/b.bin"
    "$once" make-job "$work/job_$1.pcf" "$work/a_$1.hex"
}

# timed_saves MIB REFERENCE_MODE REFERENCE_ARGS...: rounds of a save of
# job_MIB.pcf (labelled ours) and the reference (labelled reference), each
# printing its own wall milliseconds; round 0 only warms the caches. The job
# holds a_MIB's data at first, so the saves alternate b and a.
timed_saves() {
    size=$1
    shift
    for round in $(seq 0 "$runs"); do
        variant=a
        [ $((round % 2)) = 0 ] && variant=b
        ours=$("$once" time-save-job "$work/job_$size.pcf" "$work/${variant}_$size.hex")
        reference=$("$once" "$@")
        if [ "$round" -gt 0 ]; then
            echo "ours $round $ours"
            echo "reference $round $reference"
        fi
    done
}

rows=""
add_row() {
    rows="$rows$1
"
}

make_job 1
"$timer" "$runs" @ours "$once" job "$work/job_1.pcf" @reference "$once" json "$work/job_1.pcf" \
    >"$work/runs"
add_row "$(compare_row "$work/runs" ours reference \
    "load 1 MiB Flash job ms vs JsonCpp parse" "<=1.5")"
timed_saves 1 time-json-write "$work/job_1.pcf" "$work/plain.json" >"$work/runs"
add_row "$(compare_row "$work/runs" ours reference \
    "save 1 MiB Flash job ms (fsync) vs JsonCpp write (fsync)" "<=1.5")"
rm -f "$work"/*_1.* "$work/plain.json"

make_job 16
"$timer" "$runs" @ours "$once" job "$work/job_16.pcf" @reference "$once" image "$work/a_16.hex" \
    >"$work/runs"
add_row "$(compare_row "$work/runs" ours reference \
    "load job file with 16 MiB image ms vs HEX load" "<=1.5")"
timed_saves 16 time-image "$work/a_16.hex" >"$work/runs"
add_row "$(compare_row "$work/runs" ours reference \
    "save job file with 16 MiB image ms (fsync) vs HEX load" "<=2.0")"

print_rows "$rows"
