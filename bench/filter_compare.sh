#!/usr/bin/env bash
# Timing of the filter pad through tarvik-grab: bench/filter_bench.fdk (one
# filter of each type, the clean-up with "Remove Double Entries") applied to
# generated list files of 100,000 and 1,000,000 rows with --list --filter
# (best of 3 runs each), beside the bare read and print of the same lists,
# with the ratio of the 1,000,000-row to the 100,000-row time, which is 10
# when applying is linear, and the same with --explain (its lines written to
# a file).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 4 --target tarvik-grab >/dev/null

mkdir -p bench/out
for n in 100000 1000000; do
    f="bench/out/list_${n}.txt"
    [ -s "$f" ] || python3 bench/gen_list.py "$n" "$f"
done

. bench/timing.sh

# --explain's lines go to standard error, here to a file as a script would
# keep them.
explained() { "$@" 2>bench/out/explain.txt; }

grab=build/bin/tarvik-grab
pad=bench/filter_bench.fdk
declare -A filtered
printf '%-10s %12s %12s %12s %12s %12s %12s\n' rows "rows kept" "--list" "--filter" \
    "filters only" "--explain" "lines"
for n in 100000 1000000; do
    f="bench/out/list_${n}.txt"
    kept=$("$grab" --list --filter "$pad" "$f" | wc -l)
    plain=$(best_ms "$grab" --list "$f")
    t=$(best_ms "$grab" --list --filter "$pad" "$f")
    e=$(best_ms explained "$grab" --list --filter "$pad" --explain "$f")
    lines=$(wc -l <bench/out/explain.txt)
    filtered[$n]=$t
    printf '%-10s %12s %9d ms %9d ms %9d ms %9d ms %12s\n' "$n" "$kept" "$plain" "$t" \
        $((t - plain)) "$e" "$lines"
done
awk -v a="${filtered[100000]}" -v b="${filtered[1000000]}" 'BEGIN {
    printf "linearity (1,000,000 rows / 100,000 rows): %.2f\n", b / (a > 0 ? a : 1) }'
