#!/bin/sh
# Sets up the machine, builds everything and runs every test; then the
# sanitizer pass (the non-GUI tests under AddressSanitizer,
# UndefinedBehaviorSanitizer and ThreadSanitizer, and the fuzz targets) and
# the static analysis. Every stage runs even when an earlier one failed; the
# exit status is non-zero when any did. The last line repeats the closing line
# of the main test run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

failed=""
log="$build_dir/Testing/velk-ctest.log"
mkdir -p "$build_dir/Testing"
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --output-log "$log") ||
    failed="$failed tests"
"$root/scripts/sanitize.sh" || failed="$failed sanitizers"
# clang-tidy takes about ten minutes on two cores: scripts/lint.sh runs it.
"$root/scripts/lint.sh" --no-tidy || failed="$failed static-analysis"

echo
if [ -n "$failed" ]; then
    echo "Failed:$failed"
fi
grep '% tests passed' "$log" | tail -n 1
[ -z "$failed" ]
