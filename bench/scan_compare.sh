#!/usr/bin/env bash
# Side-by-side timing of tarvik-grab's link scan against lynx and grep on the
# generated 10 MB and 20 MB pages (best of 3 runs each), with the ratio of the
# 20 MB to the 10 MB time of tarvik-grab, which is 2 when the scan is linear.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target tarvik-grab >/dev/null

mkdir -p bench/out
for mb in 10 20; do
    python3 bench/gen_page.py "$mb" "bench/out/page_${mb}mb.html" 2>/dev/null
done

# Best wall time of three runs in milliseconds; the first argument is where
# the output goes. grep's status 1 (no match) is not a failure.
best_ms() {
    local out=$1 best="" t0 t1 ms rc
    shift
    for _ in 1 2 3; do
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

grab=build/bin/tarvik-grab
rows=$("$grab" --links --images --wild-src --plain bench/out/page_10mb.html | wc -l)
if [ "$rows" -eq 0 ]; then
    echo "$grab printed no links; is it the real grabber yet?" >&2
    exit 1
fi
declare -A tarvik
printf '%-18s %12s %12s %12s %12s %12s\n' page tarvik-grab lynx grep lynx/tarvik grep/tarvik
for mb in 10 20; do
    f="bench/out/page_${mb}mb.html"
    t=$(best_ms /dev/null "$grab" --links --images --wild-src --plain "$f")
    l=$(best_ms /dev/null lynx -dump -listonly -force_html "$f")
    # GNU grep stops at the first match when its output is /dev/null, so its
    # matches go to a file to make it do the whole job.
    g=$(best_ms bench/out/grep.out grep -oiE 'href="[^"]*"' "$f")
    tarvik[$mb]=$t
    awk -v f="$f" -v t="$t" -v l="$l" -v g="$g" 'BEGIN {
        d = (t > 0 ? t : 1)
        printf "%-18s %10d ms %9d ms %9d ms %12.1f %12.1f\n", substr(f, 11), t, l, g, l / d, g / d }'
done
awk -v a="${tarvik[10]}" -v b="${tarvik[20]}" 'BEGIN {
    printf "linearity (tarvik-grab 20 MB / 10 MB): %.2f\n", b / (a > 0 ? a : 1) }'
