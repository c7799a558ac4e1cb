# Sourced by the scripts that build with sanitizers, so that they share their
# build folders instead of configuring them two ways. Only the non-GUI code is
# built: the GUI tests need a display and the GUI library is not instrumented.
#   VELK_ASAN_BUILD_DIR  AddressSanitizer, UndefinedBehaviorSanitizer and the
#                        fuzz targets (default build-asan/)
#   VELK_TSAN_BUILD_DIR  ThreadSanitizer (default build-tsan/)

asan_dir=${VELK_ASAN_BUILD_DIR:-"$root/build-asan"}
tsan_dir=${VELK_TSAN_BUILD_DIR:-"$root/build-tsan"}
sanitizer_cxx=${VELK_SANITIZER_CXX:-clang++-14}

# The tests every sanitizer build runs, and what they read.
asan_targets="engine_tests device_tests sim_tests files_tests catalogue_tests update_tests cli_tests trace_tests trace_pg_tests velk_stage_data"
tsan_targets="engine_tests files_tests catalogue_tests velk_stage_data"

# configure_sanitizer_build DIR SANITIZERS [cmake options...]
configure_sanitizer_build() {
    dir=$1 sanitizers=$2
    shift 2
    CXX=$sanitizer_cxx cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELK_BUILD_GUI=OFF -DVELK_BUILD_MANUAL=OFF -DVELK_BUILD_BENCH=OFF -DVELK_SANITIZE="$sanitizers" "$@" >/dev/null
}

configure_asan_build() {
    configure_sanitizer_build "$asan_dir" address,undefined -DVELK_BUILD_FUZZ=ON
}

configure_tsan_build() {
    configure_sanitizer_build "$tsan_dir" thread
}

# The fuzz targets the configured ASan build defines.
fuzz_targets() {
    cat "$asan_dir/fuzz/targets.txt"
}
