#!/bin/sh
# Start-up: from the spawn of a fresh process until its window has painted
# once, the application (on real USB and as the demo on the virtual box)
# beside a bare toolkit frame built the same way. Every program ends right
# after its first paint (VELK_EXIT_AFTER_FIRST_PAINT), so each run is timed
# from outside by process_timer alike; the rounds take the three in turn.
# Prints rows: figure, ours, reference, ratio, spread, goal, met (see
# bench/support/figures.sh). The goal is on the wall time, what the user
# waits for; the processor time (user and system) follows without a goal, as
# it says more than the wall time on a busy machine.
#
#   bench/startup/run.sh [build folder]     (default: build/)
#   VELK_BENCH_RUNS=N rounds (21)
#
# A display is needed; without one it runs under xvfb-run. The programs run
# with a scratch home and runtime folder, so the one-program-per-installation
# lock, the toolkit's saved geometry and the user's own settings neither
# interfere nor are touched.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-${VELK_BUILD_DIR:-"$root/build"}}
build_dir=$(cd "$build_dir" && pwd)
. "$root/bench/support/figures.sh"
timer="$build_dir/bin/process_timer"
reference="$build_dir/bin/minimal_frame"
app="$build_dir/bin/velkprog"
demo="$build_dir/bin/velkprog-demo"
runs=${VELK_BENCH_RUNS:-21}

for program in "$timer" "$reference" "$app" "$demo"; do
    if [ ! -x "$program" ]; then
        echo "no $program: build the targets process_timer, minimal_frame, velkprog and velkprog-demo first" >&2
        exit 1
    fi
done

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$build_dir"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-startup-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
chmod 700 "$scratch"

HOME="$scratch" XDG_RUNTIME_DIR="$scratch" VELK_EXIT_AFTER_FIRST_PAINT=1 \
    "$timer" "$runs" @frame "$reference" @app "$app" @demo "$demo" >"$scratch/runs"

print_rows "$(compare_row "$scratch/runs" app frame "velkprog start-up to first paint ms vs bare frame" "<=1.2")
$(compare_row "$scratch/runs" demo frame "velkprog-demo start-up to first paint ms vs bare frame" "<=1.2")
$(cpu_row "$scratch/runs" app frame "velkprog start-up processor ms vs bare frame" -)
$(cpu_row "$scratch/runs" demo frame "velkprog-demo start-up processor ms vs bare frame" -)
"
