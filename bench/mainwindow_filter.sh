#!/usr/bin/env bash
# The filter pad in the real windows (offscreen): bench/filter_bench.fdk, the
# pad of bench/filter_compare.sh, applied to a generated list of ROWS rows in
# the main window (the pad's Apply button to "Ready"), side by side with
# tarvik-grab --list --filter on the same file in the same run, and the
# longest stall of a 5 ms timer while the window applies. Prints the figures.
#   bench/mainwindow_filter.sh [ROWS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
rows=${1:-1000000}
runs=${2:-3}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j 4 --target mainwindow_filter tarvik-grab >/dev/null

mkdir -p bench/out
list="bench/out/list_${rows}.txt"
[ -s "$list" ] || python3 bench/gen_list.py "$rows" "$list"

QT_QPA_PLATFORM=offscreen build/bin/mainwindow_filter "$list" bench/filter_bench.fdk \
    "$PWD/build/bin/tarvik-grab" "$runs"
