#!/bin/sh
# Runs the fuzz targets for longer than the test command does.
#
#   scripts/fuzz.sh [-t SECONDS] [--merge] [TARGET...]
#
#   -t SECONDS  time per target (default 300)
#   --merge     afterwards, add the inputs that reached new code to the seed
#               corpus in fuzz/corpus/TARGET/, ready to commit
#   TARGET      fuzz targets to run (default: all; see fuzz/README.md)
#
# Inputs found along the way stay in the build folder (fuzz/found/TARGET/);
# an input that breaks a target is written beside it as TARGET-crash-...
# and the run stops with its report. Keep such an input as a regression case
# in fuzz/regressions/TARGET/ once it is fixed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/sanitizer-builds.sh"
seconds=300
merge=no
while [ $# -gt 0 ]; do
    case "$1" in
        -t) seconds=$2; shift 2 ;;
        --merge) merge=yes; shift ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done

"$root/scripts/install-deps.sh"
configure_asan_build
targets=${*:-$(fuzz_targets)}
# shellcheck disable=SC2086  # one target a word
cmake --build "$asan_dir" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
for target in $targets; do
    seeds="$root/fuzz/corpus/$target"
    regressions="$root/fuzz/regressions/$target"
    found="$asan_dir/fuzz/found/$target"
    mkdir -p "$found"
    dictionary="$asan_dir/fuzz/$target.dict"
    set -- "$found" "$seeds"
    [ -d "$regressions" ] && set -- "$@" "$regressions"
    [ -f "$dictionary" ] && set -- -dict="$dictionary" "$@"
    echo "== $target for ${seconds}s"
    "$asan_dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$asan_dir/fuzz/$target-" "$@"
    if [ "$merge" = yes ]; then
        "$asan_dir/bin/$target" -merge=1 "$seeds" "$found"
    fi
done
