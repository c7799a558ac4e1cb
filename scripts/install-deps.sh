#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: installs only what is missing, and does nothing when all is there.
set -eu

PACKAGES="
  g++ cmake ninja-build pkg-config make
  libwxgtk3.2-dev libglib2.0-dev libpango1.0-dev libjsoncpp-dev libhidapi-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev
  libpq-dev postgresql
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick fonts-dejavu-core fonts-wqy-zenhei
  binutils srecord groff-base libelf-dev
  python3 openssl rst2pdf
  dpkg-dev lintian desktop-file-utils
  clang-14 libclang-rt-14-dev llvm-14 clang-tidy-14 clang-format-14 cppcheck
"

missing=""
for package in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $package" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "Missing packages:$missing; run this script as root." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086  # the list is meant to split into words
$SUDO apt-get install -y -qq --no-install-recommends $missing
