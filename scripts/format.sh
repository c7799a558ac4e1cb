#!/bin/sh
# Formats the project's C++ sources with the checked-in .clang-format.
#
#   scripts/format.sh            rewrite every file that is not in the style
#   scripts/format.sh --check    only list them; non-zero when there are any
#   scripts/format.sh [--check] FILE...   the same for the named files
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
check=no
if [ "${1:-}" = --check ]; then
    check=yes
    shift
fi
cd "$root"
if [ $# -eq 0 ]; then
    # shellcheck disable=SC2046  # file names hold no spaces
    set -- $(find src sim tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

if [ "$check" = no ]; then
    clang-format-14 -i --style=file "$@"
    exit 0
fi
unformatted=""
for file in "$@"; do
    if ! clang-format-14 --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted="$unformatted $file"
    fi
done
if [ -n "$unformatted" ]; then
    echo "not in the checked-in style (scripts/format.sh rewrites them):"
    printf '  %s\n' $unformatted
    exit 1
fi
