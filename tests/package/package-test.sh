#!/bin/sh
# The Debian package made from this build: it holds the portable installation
# under /usr/lib/velkprog and exactly the system files listed below, its links
# lead into the package, its dependencies come from the shared libraries, its
# menu entry passes desktop-file-validate and lintian finds no error (its
# warnings are printed).
# Usage: package-test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    exit 1
fi
deb=$(ls "$scratch"/out/velkprog_*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f 1) KiB"

# The portable installation, as `cmake --install` makes it, is what the
# package holds under /usr/lib/velkprog; its udev rule and manual pages go
# where the system looks for them instead.
cmake --install "$build" --prefix "$scratch/portable" >/dev/null
(cd "$scratch/portable" && find . ! -type d) | sed 's|^\./||' |
    grep -v -e '^udev/' -e '^man/' | sed 's|^|./usr/lib/velkprog/|' >"$scratch/expected"
cat >>"$scratch/expected" <<'EOF'
./usr/lib/velkprog/app/package-managed
./usr/bin/velkprog -> ../lib/velkprog/velkprog
./usr/bin/velkprog-cli -> ../lib/velkprog/velkprog-cli
./usr/bin/velkprog-demo -> ../lib/velkprog/velkprog-demo
./usr/lib/udev/rules.d/70-velkprog.rules
./usr/share/applications/velkprog.desktop
./usr/share/icons/hicolor/48x48/apps/velkprog.png
./usr/share/icons/hicolor/128x128/apps/velkprog.png
./usr/share/icons/hicolor/256x256/apps/velkprog.png
./usr/share/man/man1/velkprog.1.gz
./usr/share/man/man1/velkprog-cli.1.gz
./usr/share/man/man1/velkprog-demo.1.gz
./usr/share/bash-completion/completions/velkprog-cli
./usr/share/doc/velkprog/copyright
./usr/share/doc/velkprog/changelog.gz
./usr/share/doc/velkprog/readme.pdf -> ../../../lib/velkprog/app/readme.pdf
EOF
# The portable list is read right: the programs and their data are in it.
for file in velkprog velkprog-cli velkprog-demo app/app.prog app/language.mo \
    app/config/default.pcf app/readme.pdf; do
    grep -qx "./usr/lib/velkprog/$file" "$scratch/expected" ||
        fail "the portable installation lacks $file"
done
# Every file and link of the package, links with their targets.
dpkg-deb -c "$deb" >"$scratch/contents"
grep -v '^d' "$scratch/contents" | sed 's|^.* \./|./|' >"$scratch/packaged"
sort "$scratch/expected" -o "$scratch/expected"
sort "$scratch/packaged" -o "$scratch/packaged"
if ! diff -u "$scratch/expected" "$scratch/packaged"; then
    fail "the package's files are not the expected ones (- expected, + packaged)"
fi

# The programs may be run by anyone; the data only read.
grep -q '^-rwxr-xr-x root/root .* \./usr/lib/velkprog/velkprog-cli$' "$scratch/contents" ||
    fail "velkprog-cli is not an executable of root's"
dpkg-deb -x "$deb" "$scratch/root"
grep -q 'ATTRS{idVendor}=="0483", ATTRS{idProduct}=="e75e".*TAG+="uaccess"' \
    "$scratch/root/usr/lib/udev/rules.d/70-velkprog.rules" ||
    fail "the udev rule does not give the box to the logged-in user"

# Dependencies from the shared libraries, not a hand-made list.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libhidapi-hidraw0 libjsoncpp25 libwxgtk3.2; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library"
done

if ! desktop-file-validate "$scratch/root/usr/share/applications/velkprog.desktop"; then
    fail "desktop-file-validate refuses the menu entry"
fi

lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then
    fail "lintian reports errors"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "package checked"
