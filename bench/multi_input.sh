#!/usr/bin/env bash
# A folder of saved pages scanned three ways side by side (best of RUNS runs
# each, default 3): one tarvik-grab run with every page as an INPUT, `grep
# -oiE 'href="[^"]*"'` over the same files, and one tarvik-grab run per page
# as a script did before several INPUTs were taken. COUNT pages (default
# 2,475) of about KB kilobytes (default 40) of one generated site: a menu
# shared by every page, the rest each page's own. The one run's rows are
# checked against the single runs' with the rows an earlier page printed left
# out. Goal: the one run takes at most as long as the one grep.
# TARVIK_GRAB_BEFORE names another tarvik-grab (an older build, say) whose
# one run a page is timed in the same run, beside this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "${JOBS:-3}" --target tarvik-grab >/dev/null

count=${COUNT:-2475}
pages=bench/out/pages
rm -rf "$pages"
python3 bench/gen_pages.py "$count" "$pages" "${KB:-40}"
grab=build/bin/tarvik-grab

# Best wall time of RUNS runs in milliseconds; the first argument is where
# the output goes (GNU grep stops at its first match when writing to
# /dev/null). Exit status 1 (nothing found) counts as a run.
best_ms() {
    local out=$1 best="" t0 t1 ms rc
    shift
    for _ in $(seq "${RUNS:-3}"); do
        t0=$(date +%s%N)
        rc=0
        "$@" >"$out" 2>/dev/null || rc=$?
        t1=$(date +%s%N)
        if [ "$rc" -gt 1 ]; then
            echo "failed ($rc): $*" >&2
            exit 1
        fi
        ms=$(((t1 - t0) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

# One run of the tarvik-grab $1 for each page.
single_runs() {
    local f
    for f in "$pages"/*.html; do "$1" "$f" || [ $? -eq 1 ]; done
}

one=$(best_ms bench/out/multi_one.out "$grab" "$pages"/*.html)
gr=$(best_ms bench/out/multi_grep.out grep -oiE 'href="[^"]*"' "$pages"/*.html)
singles=$(best_ms bench/out/multi_single.out single_runs "$grab")
before=${TARVIK_GRAB_BEFORE:-}
[ -n "$before" ] && older=$(best_ms /dev/null single_runs "$before")
if ! awk '!seen[tolower($0)]++' bench/out/multi_single.out | cmp -s - bench/out/multi_one.out; then
    echo "the one run's rows differ from the single runs' without the repeated ones" >&2
    exit 1
fi
bytes=$(cat "$pages"/*.html | wc -c)
printf '%d pages, %d MB; rows: one run %d, single runs %d, grep matches %d\n' "$count" \
    $((bytes / 1000000)) "$(wc -l <bench/out/multi_one.out)" \
    "$(wc -l <bench/out/multi_single.out)" "$(wc -l <bench/out/multi_grep.out)"
awk -v o="$one" -v g="$gr" -v s="$singles" -v b="${older:-}" 'BEGIN {
    d = (g > 0 ? g : 1)
    printf "%-28s %8d ms %8.2fx grep\n", "tarvik-grab, one run", o, o / d
    printf "%-28s %8d ms %8.2fx grep\n", "grep -oiE, one run", g, 1
    printf "%-28s %8d ms %8.2fx grep\n", "tarvik-grab, one run a page", s, s / d
    if (b != "") printf "%-28s %8d ms %8.2fx grep\n", "before, one run a page", b, b / d
    if (o > g) { print "goal missed: the one run took longer than grep"; exit 1 } }'
