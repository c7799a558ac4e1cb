#!/bin/sh
# The sanitizer pass of the test command: the non-GUI tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, together with the fuzz
# targets, each of which runs its seeds, its regression inputs and a fixed
# number of further inputs; then the engine, file and catalogue tests built
# with ThreadSanitizer. Exits non-zero when any of it fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/sanitizer-builds.sh"
jobs=$(nproc)
status=0

# A sanitizer report fails the test it happens in.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# The sanitizers look for llvm-symbolizer on the path to name functions and
# lines in their reports; llvm-14 keeps it in its own folder.
export PATH="$PATH:/usr/lib/llvm-14/bin"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer, fuzz targets ($asan_dir)"
configure_asan_build
# shellcheck disable=SC2046  # one target a word
cmake --build "$asan_dir" --parallel "$jobs" --target $asan_targets $(fuzz_targets)
# The sanitizers' allocators end the process when memory runs out instead of
# throwing std::bad_alloc, so the test of the program's answer to that runs in
# the plain build only.
out_of_memory_test='RunningOutOfMemoryDuringALoad'
ctest --test-dir "$asan_dir" --output-on-failure --parallel "$jobs" \
    -E "$out_of_memory_test" || status=1

echo "== ThreadSanitizer ($tsan_dir)"
configure_tsan_build
# shellcheck disable=SC2086  # one target a word
cmake --build "$tsan_dir" --parallel "$jobs" --target $tsan_targets
# Only the test programs built here: the others stand in as *_NOT_BUILT.
ctest --test-dir "$tsan_dir" --output-on-failure --parallel "$jobs" \
    -E "_NOT_BUILT\$|$out_of_memory_test" || status=1

exit "$status"
