#!/bin/bash
# The bash completion of velkprog-cli offers every command and option that
# `velkprog-cli --help` lists, and files or the fixed values where an option
# or command takes them. Drives the completion function as bash does, through
# COMP_WORDS and COMP_CWORD.
# Usage: completion-test.sh COMPLETION_SCRIPT VELKPROG_CLI
set -u
completion=$1
cli=$(realpath "$2")
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p velkprog-cli 2>/dev/null) == "complete -F _velkprog_cli velkprog-cli" ]] ||
    fail "the completion is not registered for velkprog-cli"

# The words offered for a command line whose last word is being typed.
offered() {
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velkprog_cli
    printf '%s\n' "${COMPREPLY[@]}"
}

# What --help lists, read here on its own terms: option lines begin with
# their names; command lines are the indented lower-case lines of the
# Commands section, the example line that starts with the program excepted.
help=$("$cli" --help)
mapfile -t options < <(grep -oE '^  -[-a-z]+(, -[a-z])?' <<<"$help" | tr -d ' ' | tr ',' '\n')
mapfile -t commands < <(sed -n '/^Commands:/,/^$/p' <<<"$help" |
    grep -E '^  [a-z]' | grep -v '^  velkprog-cli ' | awk '{ print $1 }')
# The lists are read right: a few words every version has.
for word in --virtual --help -y --job; do
    printf '%s\n' "${options[@]}" | grep -qx -- "$word" || fail "the test did not find $word in --help"
done
for word in list identify read verify; do
    printf '%s\n' "${commands[@]}" | grep -qx -- "$word" || fail "the test did not find $word in --help"
done

all_options=$(offered -)
for option in "${options[@]}"; do
    grep -qx -- "$option" <<<"$all_options" || fail "'-' does not offer $option"
    offered "$option" | grep -qx -- "$option" || fail "'$option' does not complete to itself"
done
all_commands=$(offered "")
for command in "${commands[@]}"; do
    grep -qx -- "$command" <<<"$all_commands" || fail "an empty word does not offer $command"
done
grep -q -- '^-' <<<"$all_commands" && fail "an empty word offers options"

# Values and files where the help's placeholders ask for them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/job.pcf" "$scratch/image.hex"
cd "$scratch" || exit 1
[[ $(offered --format "" | sort | xargs) == "bin hex" ]] || fail "--format does not offer hex and bin"
[[ $(offered --area "" | sort | xargs) == "eeprom flash nvr: options" ]] || fail "--area values"
[[ $(offered --memory e) == "eeprom" ]] || fail "--memory values"
for before in --job --flash --virtual-state read; do
    [[ $(offered "$before" "" | sort | xargs) == "image.hex job.pcf" ]] ||
        fail "'$before' does not offer the files"
done
[[ -z $(offered --address "") ]] || fail "--address offers something"

if [[ $failures -ne 0 ]]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "completion offers ${#commands[@]} commands and ${#options[@]} options"
