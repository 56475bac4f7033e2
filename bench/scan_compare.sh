#!/usr/bin/env bash
# Side-by-side timing of tarvik-grab's link scan against lynx and grep on the
# generated 10 MB and 20 MB pages (best of 5 runs each): tarvik-grab with links
# alone (what lynx and grep do) and with all four modes, with the ratio of the
# 20 MB to the 10 MB time of the four modes, which is 2 when the scan is linear.
# TARVIK_GRAB_BEFORE names another tarvik-grab (an older build, say) to time in
# the same run, beside this one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target tarvik-grab >/dev/null

mkdir -p bench/out
for mb in 10 20; do
    python3 bench/gen_page.py "$mb" "bench/out/page_${mb}mb.html" 2>/dev/null
done

. bench/timing.sh
RUNS=${RUNS:-5}

grab=build/bin/tarvik-grab
before=${TARVIK_GRAB_BEFORE:-}
rows=$("$grab" --links --images --wild-src --plain bench/out/page_10mb.html | wc -l)
if [ "$rows" -eq 0 ]; then
    echo "$grab printed no links; is it the real grabber yet?" >&2
    exit 1
fi
declare -A tarvik
printf '%-18s %-8s %12s %12s %10s %10s %11s %11s\n' page grab links all-four lynx grep lynx/links grep/links
for mb in 10 20; do
    f="bench/out/page_${mb}mb.html"
    for who in ${before:+before} now; do
        g=$grab
        [ "$who" = before ] && g=$before
        t=$(best_ms_to /dev/null "$g" --links "$f")
        a=$(best_ms_to /dev/null "$g" --links --images --wild-src --plain "$f")
        [ "$who" = now ] && tarvik[$mb]=$a
        echo "$who $t $a"
    done >bench/out/grab.times
    l=$(best_ms_to /dev/null lynx -dump -listonly -force_html "$f")
    # GNU grep stops at the first match when its output is /dev/null, so its
    # matches go to a file to make it do the whole job.
    gr=$(best_ms_to bench/out/grep.out grep -oiE 'href="[^"]*"' "$f")
    while read -r who t a; do
        awk -v f="$f" -v who="$who" -v t="$t" -v a="$a" -v l="$l" -v g="$gr" 'BEGIN {
            d = (t > 0 ? t : 1)
            printf "%-18s %-8s %9d ms %9d ms %7d ms %7d ms %11.1f %11.1f\n",
                substr(f, 11), who, t, a, l, g, l / d, g / d }'
    done <bench/out/grab.times
done
awk -v a="${tarvik[10]}" -v b="${tarvik[20]}" 'BEGIN {
    printf "linearity (tarvik-grab, all four modes, 20 MB / 10 MB): %.2f\n", b / (a > 0 ? a : 1) }'
