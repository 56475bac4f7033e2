#!/bin/sh
# Kills and full disks, the long run: tarvik-grab and the window killed with
# SIGKILL at 240 random moments (seeded) of a download over an existing file,
# a settings write, a list-file save and a filter pad save, then writing to a
# full disk. Prints the kills per kind and the violations found (0 expected).
# The test command runs the same program with 20 kills. PARALLEL above 1
# makes each download fetch that many files at once, each over its old file.
#   scripts/kill_suite.sh [BUILD_DIR] [KILLS] [SEED] [PARALLEL]
set -eu
build=${1:-build}
kills=${2:-240}
seed=${3:-1}
parallel=${4:-1}
bin="$build/bin"
if [ ! -x "$bin/tarvik_kill_suite" ]; then
    echo "no $bin/tarvik_kill_suite: configure with -DTARVIK_TESTS=ON and build first" >&2
    exit 2
fi
set -- --grab "$bin/tarvik-grab" --kills "$kills" --seed "$seed" --parallel "$parallel"
if [ -x "$bin/tarvik_kill_window" ]; then
    set -- "$@" --window "$bin/tarvik_kill_window"
fi
QT_QPA_PLATFORM=offscreen exec "$bin/tarvik_kill_suite" "$@"
