#!/bin/sh
# Downloads a job with 1 MiB of Flash into the virtual box and prints the
# host's time beside the USB full-speed floor, and the package building's peak
# heap growth beside the package (plus one copy of the rows): figure, ours,
# reference, ratio, goal, met.
#   bench/engine/run_download.sh [build folder]     (default: build/)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/download_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the target download_bench first" >&2
    exit 1
fi
echo "figure,ours,reference,ratio,goal,met"
"$bench"
