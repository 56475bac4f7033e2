#!/usr/bin/env bash
# The site scanner against wget's spider on one loopback nginx that this
# script starts (config, pid and logs under bench/out/crawl/) and stops by its
# pid. Two generated sites of SMALL and LARGE pages (default 500 and 5,000);
# every page links 4 pages (its two children in a tree, its parent by a path
# from the server root, one across), 12 small files of its own inside the
# site and 4 addresses on another host. Each site is crawled by
#   tarvik-grab --crawl START          (the scan filter is START's folder)
#   wget -r -l inf --spider -np START
# REPEAT times (default 3); the best time counts. nginx's access log counts
# every request a client made: the scanner must ask for every address of the
# site exactly once, and print every page, file and foreign address once.
#
#   bench/crawl_compare.sh
#   SMALL=200 LARGE=2000 REPEAT=1 bench/crawl_compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/out/crawl
small=${SMALL:-500}
large=${LARGE:-5000}
repeat=${REPEAT:-3}

scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCH=ON \
    -DTARVIK_TESTS=OFF -DTARVIK_GUI=OFF >/dev/null
cmake --build build-bench --target tarvik-grab >/dev/null
grab=$root/build-bench/bin/tarvik-grab

mkdir -p "$out/www" "$out/tmp"
# The sites, made once per size and kept between runs.
make_site() {  # pages
    local n=$1 dir="$out/www/s$1"
    [ -f "$dir/.complete" ] && return 0
    rm -rf "$dir"
    python3 - "$dir" "$n" <<'PY'
import os, sys
dir, n = sys.argv[1], int(sys.argv[2])
site = os.path.basename(dir)

def path(i):  # a page's path inside the site
    return "index.html" if i == 0 else "d%03d/p%05d.html" % (i // 100, i)

def rel(frm, to):  # a link from page frm's folder to page to
    a, b = os.path.dirname(path(frm)), path(to)
    return os.path.relpath(b, a or ".")

for i in range(n):
    p = os.path.join(dir, path(i))
    os.makedirs(os.path.dirname(p), exist_ok=True)
    links = []
    for c in (2 * i + 1, 2 * i + 2):  # down the tree
        links.append(rel(i, c if c < n else (i * 7 + c) % n))
    links.append("/%s/%s" % (site, path((i - 1) // 2 if i else n - 1)))  # up, from the root
    links.append(rel(i, (i * 31 + 17) % n))  # across
    files = ["files/p%05d-%02d.%s" % (i, k, ("zip", "jpg", "pdf")[k % 3]) for k in range(12)]
    foreign = ["http://other.example/s%s/p%05d-%d.html" % (site, i, k) for k in range(4)]
    with open(p, "w") as f:
        f.write("<html><head><title>page %d</title></head><body>\n" % i)
        for l in links + files + foreign:
            f.write('<p><a href="%s">%s</a></p>\n' % (l, os.path.basename(l)))
        f.write("</body></html>\n")
    fdir = os.path.join(os.path.dirname(p), "files")
    os.makedirs(fdir, exist_ok=True)
    for name in files:
        with open(os.path.join(os.path.dirname(p), name), "wb") as f:
            f.write(b"x" * (500 + 37 * (i % 50)))
open(os.path.join(dir, ".complete"), "w").close()
PY
}
make_site "$small"
make_site "$large"
chmod -R a+rX "$out/www"

access="$out/access.log"
: >"$access"
. bench/loopback_nginx.sh
trap stop_nginx EXIT
start_nginx "$out" "$out/www" 1 "$access"
base=$nginx_base

now() { date +%s.%N; }

# Runs one client REPEAT times; prints the best seconds. The access log of
# the last run stays in $out/LABEL.log, its standard output in LABEL.out.
best_of() {  # label command...
    local label=$1 best="" t0 t1 status
    shift
    for _ in $(seq 1 "$repeat"); do
        : >"$access"
        t0=$(now)
        set +e
        "$@" >"$out/$label.out" 2>"$out/$label.err"
        status=$?
        set -e
        t1=$(now)
        # wget's spider answers 8 when some link was broken (robots.txt here).
        if [ "$status" -ne 0 ] && [ "$status" -ne 8 ]; then
            echo "$label failed ($status):" >&2
            tail -5 "$out/$label.err" >&2
            exit 1
        fi
        best=$(python3 -c "t=$t1-$t0; b='$best'; print(min(t, float(b)) if b else t)")
    done
    cp "$access" "$out/$label.log"
    echo "$best"
}

run_grab() { "$grab" --crawl "$1"; }
run_wget() { wget -q -r -l inf --spider -np -P "$out/tmp/wget" "$1"; }

declare -A t
for n in "$small" "$large"; do
    start="$base/s$n/index.html"
    echo "== $n pages, from $start (best of $repeat)"
    t[grab$n]=$(best_of "grab-$n" run_grab "$start")
    t[wget$n]=$(best_of "wget-$n" run_wget "$start")
done

python3 - "$out" "$small" "$large" "${t[grab$small]}" "${t[wget$small]}" "${t[grab$large]}" \
    "${t[wget$large]}" <<'PY'
import collections, sys
out, small, large = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
times = {("grab", small): float(sys.argv[4]), ("wget", small): float(sys.argv[5]),
         ("grab", large): float(sys.argv[6]), ("wget", large): float(sys.argv[7])}
ok = True
print(f"{'pages':>6}{'tarvik-grab':>13}{'wget':>10}{'grab/wget':>11}"
      f"{'grab requests':>15}{'wget requests':>15}{'collected':>11}")
for n in (small, large):
    reqs = {}
    for tool in ("grab", "wget"):
        lines = [l.split() for l in open(f"{out}/{tool}-{n}.log")]
        reqs[tool] = lines
    # The scanner: every page and file of the site once, and nothing else.
    site = 13 * n
    counts = collections.Counter(u for _, u, _ in reqs["grab"])
    twice = [u for u, c in counts.items() if c > 1]
    bad = [l for l in reqs["grab"] if l[2] != "200" or not l[1].startswith(f"/s{n}/")]
    if len(counts) != site or twice or bad:
        ok = False
        print(f"  {n} pages: the scanner asked for {len(counts)} addresses ({site} expected), "
              f"{len(twice)} more than once, {len(bad)} outside the site or failed")
    printed = open(f"{out}/grab-{n}.out").read().split("\n")[:-1]
    if len(printed) != 17 * n or len(set(printed)) != len(printed):
        ok = False
        print(f"  {n} pages: {len(printed)} addresses printed, {17 * n} expected")
    g, w = times[("grab", n)], times[("wget", n)]
    print(f"{n:>6}{g:>12.3f}s{w:>9.3f}s{g / w:>11.2f}{len(reqs['grab']):>15}"
          f"{len(reqs['wget']):>15}{len(printed):>11}")
scale = times[("grab", large)] / times[("grab", small)]
ratio = large / small
print(f"tarvik-grab: {large} pages take {scale:.1f} times as long as {small} "
      f"({ratio:.0f} times the pages)")
half = all(times[("grab", n)] <= 0.5 * times[("wget", n)] for n in (small, large))
print("goals: at most half of wget's time:", "met" if half else "NOT met",
      "| every address opened once:", "met" if ok else "NOT met",
      f"| {large} pages at most ~{ratio:.0f}x {small}:",
      "met" if scale <= ratio * 1.1 else "NOT met")
PY
