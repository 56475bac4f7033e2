#!/usr/bin/env bash
# Rewrites every C++ file git knows (and new ones it does not ignore) in the
# style of .clang-format: what the test command's formatting check refuses,
# this fixes. `scripts/format.sh FILE...` formats only those files.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    clang-format -i "$@"
    exit 0
fi
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^build')
clang-format -i "${sources[@]}"
