#!/bin/sh
# Static analysis of the project's own code (src/, sim/, tools/, tests/,
# bench/, fuzz/): clang-tidy with .clang-tidy, cppcheck with
# .cppcheck-suppressions, and the check that every file is in the checked-in
# .clang-format style (scripts/format.sh). Exits non-zero on any finding.
#
#   scripts/lint.sh [--no-tidy] [FILE...]
#
#   --no-tidy  leave out clang-tidy, which takes about ten minutes on two
#              cores; the test command runs the rest
#   FILE       check only these source files with clang-tidy
#
# The analysers read the compile commands of every target, the GUI, the
# benchmarks and the fuzz targets included, from a build folder that is only
# configured (build-lint/, or $VELK_LINT_BUILD_DIR).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
lint_dir=${VELK_LINT_BUILD_DIR:-"$root/build-lint"}
tidy=yes
if [ "${1:-}" = --no-tidy ]; then
    tidy=no
    shift
fi
status=0

CXX=clang++-14 cmake -S "$root" -B "$lint_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELK_BUILD_FUZZ=ON >/dev/null

if [ "$tidy" = yes ]; then
    echo "== clang-tidy"
    if [ $# -gt 0 ]; then
        clang-tidy-14 -p "$lint_dir" --quiet "$@" || status=1
    else
        run-clang-tidy-14 -p "$lint_dir" -j "$(nproc)" -quiet \
            "^$root/(src|sim|tools|tests|bench|fuzz)/" >"$lint_dir/clang-tidy.log" 2>&1 ||
            status=1
        # Only the findings, without colours; the log keeps the commands too.
        sed 's/\x1b\[[0-9;]*m//g' "$lint_dir/clang-tidy.log" | grep -E -A3 '(error|warning):' ||
            true
    fi
fi

echo "== cppcheck"
(cd "$root" && cppcheck --project="$lint_dir/compile_commands.json" --std=c++17 \
    --enable=warning,performance,portability --library=wxwidgets --library=googletest \
    --suppressions-list=.cppcheck-suppressions --inline-suppr --error-exitcode=1 -q \
    -j "$(nproc)") || status=1

echo "== clang-format"
"$root/scripts/format.sh" --check || status=1

[ "$status" -eq 0 ] && echo "static analysis: clean"
exit "$status"
