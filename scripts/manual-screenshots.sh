#!/bin/sh
# Takes the user manual's screenshots of the real window under Xvfb and puts
# them, cut to the window, into doc/manual/images/. Run after a build; check
# the pictures in with the manual's text when the window changed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELK_BUILD_DIR:-"$root/build"}
program="$build_dir/bin/language_start_tests"
images="$root/doc/manual/images"

if [ ! -x "$program" ]; then
    echo "Build first: $program is missing (scripts/build.sh)." >&2
    exit 1
fi
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT INT TERM

# The start-up program's screenshot mode shows every page and menu in both
# languages and saves the whole screen for each.
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" screenshots "$shots"

mkdir -p "$images"
for shot in "$shots"/en-*.png; do
    name=$(basename "$shot" .png)
    # The screen is black around the window: trim it away.
    convert "$shot" -trim +repage "$images/${name#en-}.png"
done
ls "$images"
