#!/usr/bin/env bash
# Side by side on one loopback nginx: TvNetGet (bench/net_bench.cpp) against
# curl and wget on a 200 MB body (into memory and into a file), and against
# curl on 2,000 small pages read over one connection. Every figure is the best
# of RUNS wall-clock runs of a whole process (start-up included for all).
#   bench/net_compare.sh            RUNS=5 by default
# nginx runs as the current user with its own config, pid, logs and temp
# folders under bench/out/, and is stopped by its pid at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/out
runs=${RUNS:-5}
pages=2000

scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCH=ON \
    -DTARVIK_TESTS=OFF -DTARVIK_GUI=OFF >/dev/null
cmake --build build-bench --target net_bench >/dev/null
bench=$root/build-bench/bin/net_bench
[ -x "$bench" ] || bench=$root/build-bench/bench/net_bench

mkdir -p "$out"/www/small "$out"/logs "$out"/tmp
if [ "$(stat -c %s "$out/www/big.bin" 2>/dev/null || echo 0)" != 209715200 ]; then
    head -c 209715200 /dev/urandom >"$out/www/big.bin"
fi
if [ ! -f "$out/www/small/p$(printf %04d $((pages - 1))).html" ]; then
    for ((i = 0; i < pages; i++)); do
        n=$(printf %04d "$i")
        {
            echo "<html><head><title>page $n</title></head><body>"
            for ((j = 0; j < 40; j++)); do echo "<a href=\"p$n-$j.html\">link $j of page $n</a><br>"; done
            echo "</body></html>"
        } >"$out/www/small/p$n.html"
    done
fi

. bench/loopback_nginx.sh
trap stop_nginx EXIT
start_nginx "$out" "$out/www"
base=$nginx_base

urls=()
for ((i = 0; i < pages; i++)); do urls+=("$base/small/p$(printf %04d "$i").html"); done
big=$base/big.bin

# The contestants. Each prints its own transfer time in ms where it has one
# (curl's time_total, net_bench's clock around open and read); the wall time
# of the whole process is taken too. A process that read 200 MB into memory
# also pays for handing that memory back at exit, which its own clock leaves
# out. Runs are interleaved (one of each per round), so a busy machine slows
# all alike; each keeps its best round. The two that write 200 MB files go
# in a second phase: the page cache they churn makes fresh memory slow to
# come by for a while, which would bill the in-memory read for their writes.
ms_of_s() { awk '{ printf "%.1f", $1 * 1000 }'; }
c_curl() { curl -s -o /dev/null -w '%{time_total}' "$big" | ms_of_s; }
c_wget() { wget -q -O /dev/null "$big"; }
c_mem() { "$bench" once memory "$big" | awk '{ print $4 }'; }
c_alloc() { "$bench" once alloc 209715200 | awk '{ print $4 }'; }
c_null() { "$bench" once file "$big" /dev/null | awk '{ print $4 }'; }
c_file() { "$bench" once file "$big" "$out/tmp/big.copy" | awk '{ print $4 }'; }
c_curl_file() { curl -s -o "$out/tmp/big.curl" -w '%{time_total}' "$big" | ms_of_s; }
c_curl_pages() { curl -s "${urls[@]}" >/dev/null; }
c_pages() { "$bench" once pages "$base/small/" "$pages" >/dev/null; }

declare -A wall inner
# awk, not python: a python start and exit between runs stirs the kernel's
# free memory, which the next in-memory read then pays for.
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }
rounds() {
    local r c t0 t1 ms own
    for ((r = 0; r < runs; r++)); do
        for c in "$@"; do
            t0=$EPOCHREALTIME
            own=$("$c")
            t1=$EPOCHREALTIME
            ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
            if [ -z "${wall[$c]:-}" ] || smaller "$ms" "${wall[$c]}"; then wall[$c]=$ms; fi
            if [ -n "$own" ] && { [ -z "${inner[$c]:-}" ] || smaller "$own" "${inner[$c]}"; }; then
                inner[$c]=$own
            fi
        done
    done
}
cat "$out/www/big.bin" >/dev/null  # page cache warm for every contestant
rounds c_curl c_wget c_mem c_alloc c_null c_curl_pages c_pages
rounds c_file c_curl_file

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
# name, contestant, the contestant it is compared with
row() {
    local w=${wall[$2]} i=${inner[$2]:-} rw="" ri=""
    [ -n "${3:-}" ] && rw="$(ratio "$w" "${wall[$3]}")x"
    [ -n "${3:-}" ] && [ -n "$i" ] && [ -n "${inner[$3]:-}" ] && ri="$(ratio "$i" "${inner[$3]}")x"
    printf '  %-36s %8s %6s   %8s %6s\n' "$1" "$w" "$rw" "${i:--}" "$ri"
}
cmp -s "$out/www/big.bin" "$out/tmp/big.copy" || { echo "saved copy differs" >&2; exit 1; }
rm -f "$out/tmp/big.copy" "$out/tmp/big.curl"

printf '\n200 MB body over loopback, best of %d (ms; ratios against curl)\n' "$runs"
printf '  %-36s %8s %6s   %8s %6s\n' "" "process" "" "transfer" ""
row "curl -s -o /dev/null" c_curl
row "wget -q -O /dev/null" c_wget c_curl
row "TvNetGet NetUrlRead into memory" c_mem c_curl
row "  (fresh 200 MB string alone)" c_alloc c_curl
row "TvNetGet saving to /dev/null" c_null c_curl
row "TvNetGet saving to a file" c_file c_curl
row "curl -s -o the same file" c_curl_file c_curl
row "TvNetGet file against curl file" c_file c_curl_file
printf '\n%d small pages over one connection, best of %d (ms)\n' "$pages" "$runs"
row "curl with all addresses" c_curl_pages
row "TvNetGet one session" c_pages c_curl_pages
