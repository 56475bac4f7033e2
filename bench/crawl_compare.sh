#!/usr/bin/env bash
# The site scanner against wget's spider on servers that this script starts
# on 127.0.0.1 (config, pid and logs under bench/out/crawl/) and stops by
# their pids. Every case is counted from the server's side: the requests, the
# connections and the bytes the server sent.
#
# 1. One nginx, two generated sites of SMALL and LARGE pages (default 500 and
#    5,000); every page links 4 pages (its two children in a tree, its parent
#    by a path from the server root, one across), 12 small files of its own
#    inside the site and 4 addresses on another host. The scanner must ask
#    for every address of the site exactly once, and print every page, file
#    and foreign address once.
# 2. The same nginx, one page linking 200 files of 100 MB (sparse files): a
#    file only opened should cost its head, not a connection and a body.
# 3. bench/two_writes_server.py (Python's http.server with keep-alive, which
#    writes an answer's head and body in two writes with Nagle on) serving a
#    site of TWO pages (default 50, 650 addresses): the delayed-ACK case.
# 4. The poll calls of tarvik-grab on the LARGE site (perf stat, kernel
#    tracepoints; skipped without perf).
# 5. When Debian's rust-doc is installed (apt-get install rust-doc), its
#    HTML documentation on the nginx, crawled once from its index with the
#    default page read limit, with --scan-read-max 0 and by wget: the pages
#    each reached (big index pages hold links far past 250,000 bytes).
# Each client is run as
#   tarvik-grab --crawl START          (the scan filter is START's folder)
#   wget -r -l inf --spider -np START
# REPEAT times (default 3); the best time counts. TARVIK_GRAB_BEFORE= names
# another tarvik-grab (an older build) to run beside this one in each case.
#
#   bench/crawl_compare.sh
#   SMALL=200 LARGE=2000 REPEAT=1 TARVIK_GRAB_BEFORE=/tmp/old-grab bench/crawl_compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/out/crawl
small=${SMALL:-500}
large=${LARGE:-5000}
two=${TWO:-50}
repeat=${REPEAT:-3}
before=${TARVIK_GRAB_BEFORE:-}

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
make_site "$two"
# 200 files of 100 MB, sparse, linked from one page.
if [ ! -f "$out/www/big/.complete" ]; then
    mkdir -p "$out/www/big"
    {
        echo "<html><body>"
        for i in $(seq -w 1 200); do
            truncate -s 100M "$out/www/big/f$i.iso"
            echo "<a href=\"f$i.iso\">f$i</a>"
        done
        echo "</body></html>"
    } >"$out/www/big/index.html"
    touch "$out/www/big/.complete"
fi
chmod -R a+rX "$out/www"
rust_doc=/usr/share/doc/rust-doc/html
[ -d "$rust_doc" ] && ln -sfn "$rust_doc" "$out/www/rust"

access="$out/access.log"
: >"$access"
. bench/loopback_nginx.sh
py_pid=""
stop_all() {
    stop_nginx
    if [ -n "$py_pid" ]; then
        kill "$py_pid" 2>/dev/null || true
        wait "$py_pid" 2>/dev/null || true
    fi
}
trap stop_all EXIT
start_nginx "$out" "$out/www" 1 "$access"
base=$nginx_base

# The two-writes server, logging one line per connection when it ends.
conns="$out/two-writes.conns"
rm -f "$out/two.port"
python3 bench/two_writes_server.py "$out/www" "$out/two.port" "$conns" HTTP/1.1 &
py_pid=$!
for _ in $(seq 1 100); do [ -f "$out/two.port" ] && break; sleep 0.05; done
two_base="http://127.0.0.1:$(cat "$out/two.port")"

now() { date +%s.%N; }

# Runs one client REPEAT times against the server whose log is LOG; prints
# the best seconds. The server's log of the last run stays in
# $out/LABEL.log, the client's standard output in LABEL.out.
best_of() {  # label log command...
    local label=$1 log=$2 best="" t0 t1 status
    shift 2
    for _ in $(seq 1 "$repeat"); do
        : >"$log"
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
    # The Python server writes a connection's line once it has closed.
    if [ "$log" = "$conns" ]; then sleep 0.5; fi
    cp "$log" "$out/$label.log"
    echo "$best"
}

run_grab() { "$grab" --crawl "$1"; }
run_before() { "$before" --crawl "$1"; }
run_wget() {
    rm -rf "$out/tmp/wget"
    wget -q -r -l inf --spider -np -P "$out/tmp/wget" "$1"
}

clients=(grab wget)
[ -n "$before" ] && clients=(grab before wget)
times="$out/times.txt"
: >"$times"
run_case() {  # case log start
    local c=$1 log=$2 start=$3 tool
    echo "== $c, from $start (best of $repeat)"
    for tool in "${clients[@]}"; do
        echo "$c $tool $(best_of "$tool-$c" "$log" "run_$tool" "$start")" >>"$times"
    done
}
run_case "$small" "$access" "$base/s$small/index.html"
run_case "$large" "$access" "$base/s$large/index.html"
run_case big "$access" "$base/big/index.html"
run_case two-writes "$conns" "$two_base/s$two/index.html"
if [ -d "$rust_doc" ]; then
    echo "== rust documentation, from $base/rust/index.html (once)"
    run_readall() { "$grab" --crawl --scan-read-max 0 "$1"; }
    rust_clients=(grab readall wget)
    [ -n "$before" ] && rust_clients=(grab before readall wget)
    for tool in "${rust_clients[@]}"; do
        echo "rust $tool $(repeat=1 best_of "$tool-rust" "$access" "run_$tool" \
            "$base/rust/index.html")" >>"$times"
    done
fi

# The poll calls of one crawl of the large site, counted by the kernel.
polls="$out/polls.txt"
: >"$polls"
for tool in "${clients[@]}"; do
    command -v perf >/dev/null || break
    [ "$tool" = wget ] && continue
    bin=$grab
    [ "$tool" = before ] && bin=$before
    perf stat -x, -o "$out/perf-$tool.txt" -e syscalls:sys_enter_poll,syscalls:sys_enter_ppoll \
        "$bin" --crawl "$base/s$large/index.html" >/dev/null 2>&1
    echo "$tool $(awk -F, '$3 ~ /poll/ {n += $1} END {print n + 0}' "$out/perf-$tool.txt")" \
        >>"$polls"
done

python3 bench/crawl_report.py "$out" "$small" "$large"
