#!/bin/sh
# Runs the compare dialog benchmark (it takes its rounds in turn itself) and
# prints its rows: figure, ours, reference, ratio, spread, goal, met. A
# display is needed; without one it runs under xvfb-run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
bench="$build_dir/bin/compare_bench"

if [ ! -x "$bench" ]; then
    echo "no $bench: build the target compare_bench first" >&2
    exit 1
fi

if [ -n "${DISPLAY:-}" ]; then
    "$bench"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"
fi
