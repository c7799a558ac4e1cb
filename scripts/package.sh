#!/bin/sh
# Makes the Debian package velkprog_VERSION_ARCH.deb with CPack from a build
# of the programs alone (no tests, no benchmarks) in build-package/ (or
# $VELK_PACKAGE_BUILD_DIR), and prints its path. Install it with
#   sudo apt install ./build-package/package/velkprog_*.deb
# Needs dpkg-dev (dpkg-shlibdeps), which scripts/install-deps.sh installs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_PACKAGE_BUILD_DIR:-"$root/build-package"}

VELK_BUILD_DIR=$build_dir "$root/scripts/build.sh" -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF
rm -f "$build_dir"/package/velkprog_*.deb
(cd "$build_dir" && cpack --config CPackConfig.cmake >/dev/null)
ls "$build_dir"/package/velkprog_*.deb
