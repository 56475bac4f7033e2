#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source file of
# src/ (the windows included) and fails on any finding. The compile commands
# come from a build tree of its own (build-tidy), configured with the Qt
# program so that the windows' moc output exists; only the generated sources
# are built, not the program. JOBS=N limits the parallel runs.
# --no-analyzer leaves out the clang-analyzer checks, which take half the
# time; the test command runs that, so that it stays short on two cores, and
# a full run (no argument) is clean at every commit as well.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
checks=()
if [ "${1:-}" = --no-analyzer ]; then checks=(-checks='-clang-analyzer-*'); fi
cmake -S . -B build-tidy -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARVIK_TESTS=OFF >/dev/null
cmake --build build-tidy --target tarvik_autogen tarvik_ui_autogen >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p build-tidy -j "$jobs" -quiet "${checks[@]}" "$PWD/src/" >"$log" 2>&1; then
    grep -v '^clang-tidy-[0-9]* \|^[0-9]* warnings* generated\|^Suppressed\|^Use -header-filter\|^Running clang-tidy' "$log"
    echo "clang-tidy found the above (see .clang-tidy for the checks and their exceptions)" >&2
    exit 1
fi
echo "clang-tidy: no findings"
