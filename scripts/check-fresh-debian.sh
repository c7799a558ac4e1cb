#!/bin/sh
# Proves the README's two commands on a truly fresh Debian 12: makes a minimal
# bookworm chroot with debootstrap, copies the working tree into it, runs the
# test command there, then starts the demo under Xvfb for a few seconds.
# Needs root and debootstrap. Usage: scripts/check-fresh-debian.sh [CHROOT_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-/var/tmp/velk-fresh-bookworm}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ -e "$target" ]; then
    echo "$target exists; remove it first for a fresh system" >&2
    exit 1
fi

cleanup() {
    for mount in dev/pts dev proc sys; do
        umount "$target/$mount" 2>/dev/null || true
    done
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$target" "$mirror"
cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$target/proc"
mount --bind /sys "$target/sys"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"

mkdir -p "$target/src"
tar -C "$root" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$target/src" -xf -

chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    /bin/sh -c 'cd /src && ./scripts/test.sh'
echo "fresh chroot: test command passed"

status=0
chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    /bin/sh -c 'cd /src && timeout 20 xvfb-run -a ./scripts/demo.sh' || status=$?
if [ "$status" -ne 124 ]; then
    echo "fresh chroot: the demo did not keep running (exit $status)" >&2
    exit 1
fi
echo "fresh chroot: demo command built and started the application"
