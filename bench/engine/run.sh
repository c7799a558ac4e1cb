#!/bin/sh
# Programs and verifies 64 KiB against the virtual box and prints the host's
# time per block beside the USB full-speed floor, and the enumerations and
# opens per operation; then programs 16 MiB into a virtual chip that large and
# prints the host's time per block with the box's own time taken out and the
# peak memory above the loaded job: figure, ours, reference, ratio, goal, met.
#   bench/engine/run.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/engine_bench"
memory_bench="$build_dir/bin/program_memory_bench"
for program in "$bench" "$memory_bench"; do
    if [ ! -x "$program" ]; then
        echo "no $program: build the targets engine_bench and program_memory_bench first" >&2
        exit 1
    fi
done
echo "figure,ours,reference,ratio,goal,met"
"$bench"
readback="$build_dir/bin/readback_bench"
if [ -x "$readback" ]; then
    "$readback"
else
    echo "no $readback: build the target readback_bench to measure read-back" >&2
fi
"$memory_bench"
