#!/bin/sh
# Proves the README's two commands and the Debian package on a truly fresh
# Debian 12: makes a minimal bookworm chroot with debootstrap, copies the
# working tree into it, runs the test command there, then starts the demo
# under Xvfb for a few seconds. Then it builds the package, installs it with
# apt, starts `velkprog-cli --virtual identify` and the window under Xvfb as a
# user who is not root, removes the package again and checks that nothing is
# left but that user's own files.
# Needs root and debootstrap.
# Usage: scripts/check-fresh-debian.sh [--package-only] [CHROOT_DIR]
#   --package-only  skip the test command and the demo (they take the longest)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
package_only=no
if [ "${1:-}" = "--package-only" ]; then
    package_only=yes
    shift
fi
target=${1:-/var/tmp/velk-fresh-bookworm}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
user=velkuser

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

# Runs a command line in the chroot as root, with a clean environment.
in_chroot() {
    chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        /bin/sh -c "$1"
}

# Runs a command line in the chroot as the ordinary user.
as_user() {
    chroot "$target" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i \
        PATH=/usr/bin:/bin HOME="/home/$user" LANG=C.UTF-8 /bin/sh -c "$1"
}

# The system's files, without the places that change by themselves or hold
# the package tools' own bookkeeping, for the before-and-after comparison.
system_files() {
    in_chroot 'find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
        -o -path /src -o -path /root -o -path /home -o -path /var/lib/dpkg \
        -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \) -prune \
        -o -print' | sort
}

debootstrap --variant=minbase bookworm "$target" "$mirror"
cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$target/proc"
mount --bind /sys "$target/sys"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"

mkdir -p "$target/src"
tar -C "$root" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$target/src" -xf -

if [ "$package_only" = no ]; then
    in_chroot 'cd /src && ./scripts/test.sh'
    echo "fresh chroot: test command passed"

    status=0
    in_chroot 'cd /src && timeout 20 xvfb-run -a ./scripts/demo.sh' || status=$?
    if [ "$status" -ne 124 ]; then
        echo "fresh chroot: the demo did not keep running (exit $status)" >&2
        exit 1
    fi
    echo "fresh chroot: demo command built and started the application"
else
    in_chroot 'cd /src && ./scripts/install-deps.sh'
fi

# ---- The package ------------------------------------------------------------
in_chroot 'cd /src && ./scripts/package.sh'
in_chroot "useradd --create-home --shell /bin/sh $user"
system_files >"$target/tmp/before-install"

in_chroot 'DEBIAN_FRONTEND=noninteractive apt-get install -y /src/build-package/package/velkprog_*.deb'
in_chroot 'dpkg -L velkprog' >"$target/tmp/package-files"
echo "fresh chroot: the package is installed"

as_user 'velkprog-cli --virtual identify' || {
    echo "fresh chroot: velkprog-cli --virtual identify failed as $user" >&2
    exit 1
}
status=0
as_user 'timeout 20 xvfb-run -a velkprog' || status=$?
if [ "$status" -ne 124 ]; then
    echo "fresh chroot: the window did not keep running as $user (exit $status)" >&2
    exit 1
fi
as_user 'test -f ~/.config/velkprog/app.prog && test -f ~/.config/velkprog/config/default.pcf' || {
    echo "fresh chroot: the user's settings were not seeded in ~/.config/velkprog" >&2
    exit 1
}
echo "fresh chroot: velkprog-cli and the window ran as $user, with settings in ~/.config/velkprog"

# Nothing was written into the installation by running it.
in_chroot 'find /usr/lib/velkprog' | sort >"$target/tmp/installed-now"
grep -E '^/usr/lib/velkprog(/|$)' "$target/tmp/package-files" | sort >"$target/tmp/installed-by-package"
if ! diff -u "$target/tmp/installed-by-package" "$target/tmp/installed-now"; then
    echo "fresh chroot: running the programs changed the installation folder" >&2
    exit 1
fi

in_chroot 'DEBIAN_FRONTEND=noninteractive apt-get purge -y velkprog'
system_files >"$target/tmp/after-removal"
if ! diff -u "$target/tmp/before-install" "$target/tmp/after-removal"; then
    echo "fresh chroot: removing the package left files behind (+ lines)" >&2
    exit 1
fi
as_user 'test -f ~/.config/velkprog/app.prog' || {
    echo "fresh chroot: removing the package took the user's own settings" >&2
    exit 1
}
echo "fresh chroot: the package installed, ran and was removed without a trace; the user's files stay"
