#!/usr/bin/env bash
# Checks what the build made from tarvik-grab's option table
# (cmake/manpages.cmake): both manual pages format without a warning and
# give their whatis entry, the completions parse in bash (and zsh, when it
# is installed), and the bash one completes an option's name, a value from
# its choices and file names.
#   scripts/check_manpages.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
share=${1:-build}/share
bad=0
fail() {
    echo "check_manpages: $*" >&2
    bad=$((bad + 1))
}

# The compressed pages are what an install puts in place; man reads them as
# they are.
for page in "$share"/man/man1/tarvik.1.gz "$share"/man/man1/tarvik-grab.1.gz; do
    [[ -s $page ]] || { fail "$page is missing"; continue; }
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed on $page"
    [[ -z $warnings ]] || fail "$page: $warnings"
    # The NAME line as whatis and apropos read it.
    lexgrog "$page" >/dev/null || fail "$page: no whatis entry"
done

bash_completion=$share/bash-completion/completions/tarvik-grab
bash -n "$bash_completion" || fail "$bash_completion does not parse"

# What the completion offers for the words of a command line whose last word
# is being typed, one a line; file names are those of a folder of its own.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/folder"
touch "$dir/file"
complete_words() {
    bash -c '
        source "$1"; shift
        cd "$1"; shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _tarvik_grab
        printf "%s\n" "${COMPREPLY[@]}"
    ' complete "$(realpath "$bash_completion")" "$dir" tarvik-grab "$@"
}
expect() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@" | sort | tr '\n' ' ')
    [[ $got == "$want " ]] || fail "tarvik-grab $* <TAB> gave '$got', not '$want'"
}
expect "--download" --dow
expect "overwrite rename skip smaller" --download out --exists ""
expect "smaller" --exists sm
# A value is the word after its option, whatever it begins with: here
# --exists is the title and "sm" begins INPUT, a file's name.
expect "" --title --exists sm
expect "" --title ""
expect "folder" --download f
expect "file folder" --filter f
expect "file folder" --links f

zsh_completion=$share/zsh/vendor-completions/_tarvik-grab
if command -v zsh >/dev/null; then
    zsh -n "$zsh_completion" || fail "$zsh_completion does not parse"
else
    echo "check_manpages: zsh is not installed, $zsh_completion not checked"
fi

[[ $bad -eq 0 ]] || exit 1
echo "manual pages and completions: fine"
