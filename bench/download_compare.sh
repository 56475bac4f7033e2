#!/usr/bin/env bash
# Downloads the same files with tarvik-grab --download, wget and curl from a
# loopback nginx that this script starts (its own config, pid and logs under
# bench/out/download/) and stops by its pid. Two sets, measured separately:
# many small files (2,000 of 4 KB) and a few large ones (10 of 100 MB).
# Each client runs REPEAT times (default 3); the best time counts.
#
#   bench/download_compare.sh            # build/bin/tarvik-grab must exist
#   SMALL=500 LARGE_MB=20 bench/download_compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
grab="$root/build/bin/tarvik-grab"
out="$root/bench/out/download"
small_count=${SMALL:-2000}
large_count=${LARGE:-10}
large_mb=${LARGE_MB:-100}
repeat=${REPEAT:-3}

[ -x "$grab" ] || { echo "missing $grab (build first)" >&2; exit 2; }
for tool in nginx wget curl; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh bench)" >&2; exit 2; }
done

mkdir -p "$out"
www="$out/www"
rm -rf "$out/got"
mkdir -p "$www/small" "$www/large" "$out/tmp" "$out/got"

# The served files, made once and kept between runs.
if [ "$(find "$www/small" -name '*.bin' | wc -l)" -ne "$small_count" ]; then
    rm -f "$www/small"/*.bin
    head -c $((small_count * 4096)) /dev/urandom >"$out/tmp/blob"
    split -b 4096 -a 5 -d --additional-suffix=.bin "$out/tmp/blob" "$www/small/s"
    rm -f "$out/tmp/blob"
fi
for f in "$www/large"/*.bin; do  # files of an earlier run with other counts
    [ -e "$f" ] || continue
    n=${f##*/l}
    n=${n%.bin}
    [ "$n" = "$(seq -w 1 "$large_count" | grep -x "$n" || true)" ] || rm -f "$f"
done
for i in $(seq -w 1 "$large_count"); do
    f="$www/large/l$i.bin"
    if [ ! -f "$f" ] || [ "$(stat -c %s "$f")" -ne $((large_mb * 1048576)) ]; then
        head -c $((large_mb * 1048576)) /dev/urandom >"$f"
    fi
done
chmod -R a+rX "$www"

. bench/loopback_nginx.sh
trap stop_nginx EXIT
start_nginx "$out" "$www" 2
base=$nginx_base

# Address lists and, for tarvik-grab, a page that links them.
make_lists() {  # set name
    local set=$1 list="$out/$1.list" page="$out/$1.html"
    (cd "$www/$set" && ls | sort) | sed "s|^|$base/$set/|" >"$list"
    { echo "<html><body>"; sed 's|.*|<a href="&">x</a>|' "$list"; echo "</body></html>"; } >"$page"
}
make_lists small
make_lists large

now() { date +%s.%N; }

# Runs one client REPEAT times into a fresh folder; prints the best seconds.
best_of() {  # label command...
    local label=$1 best="" t0 t1 dir
    shift
    for _ in $(seq 1 "$repeat"); do
        dir="$out/got/$label"
        rm -rf "$dir"
        mkdir -p "$dir"
        sync
        t0=$(now)
        "$@" "$dir" >/dev/null 2>"$out/$label.err" || { echo "$label failed:" >&2; tail -5 "$out/$label.err" >&2; exit 1; }
        t1=$(now)
        best=$(python3 -c "t=$t1-$t0; b='$best'; print(min(t, float(b)) if b else t)")
    done
    echo "$best"
}

check_count() {  # label expected
    local n
    n=$(find "$out/got/$1" -type f | wc -l)
    [ "$n" -eq "$2" ] || { echo "$1 downloaded $n files, expected $2" >&2; exit 1; }
}

run_grab() { "$grab" --links --download "$2" "$1"; }
run_wget() { wget -q -i "$1" -P "$2"; }
run_curl() { (cd "$2" && xargs curl -s --fail --remote-name-all <"$1"); }

echo "== $small_count files of 4 KB from $base (best of $repeat)"
g_small=$(best_of grab-small run_grab "$out/small.html")
check_count grab-small "$small_count"
w_small=$(best_of wget-small run_wget "$out/small.list")
check_count wget-small "$small_count"
c_small=$(best_of curl-small run_curl "$out/small.list")
check_count curl-small "$small_count"

echo "== $large_count files of $large_mb MB (best of $repeat)"
g_large=$(best_of grab-large run_grab "$out/large.html")
check_count grab-large "$large_count"
w_large=$(best_of wget-large run_wget "$out/large.list")
check_count wget-large "$large_count"
c_large=$(best_of curl-large run_curl "$out/large.list")
check_count curl-large "$large_count"
rm -rf "$out/got"

python3 - "$g_small" "$w_small" "$c_small" "$g_large" "$w_large" "$c_large" "$small_count" "$large_count" "$large_mb" <<'EOF'
import sys
gs, ws, cs, gl, wl, cl = map(float, sys.argv[1:7])
n_small, n_large, mb = map(int, sys.argv[7:10])
print(f"{'set':<22}{'tarvik-grab':>12}{'wget':>10}{'curl':>10}{'grab/wget':>11}{'grab/curl':>11}")
print(f"{f'{n_small} x 4 KB':<22}{gs:>11.3f}s{ws:>9.3f}s{cs:>9.3f}s{gs/ws:>11.2f}{gs/cs:>11.2f}")
print(f"{f'{n_large} x {mb} MB':<22}{gl:>11.3f}s{wl:>9.3f}s{cl:>9.3f}s{gl/wl:>11.2f}{gl/cl:>11.2f}")
mbps = n_large * mb / gl
print(f"tarvik-grab on the large files: {mbps:.0f} MB/s")
print("goals: small grab/wget <= 1.00:", "met" if gs <= ws else "NOT met",
      "| large grab/curl <= 1.10:", "met" if gl <= 1.1 * cl else "NOT met")
EOF
