#!/usr/bin/env bash
# Many small files on a real disk: tarvik-grab --download (resume on) against
# curl (one transfer at a time, an -o per address from a config file, curl -K)
# and wget -i, from a loopback nginx this script starts and stops by its pid.
# The downloads land on an ext4 file system with a journal, made with
# mkfs.ext4 -F in an image file and mounted with mount -o loop (skipped with
# a message where mounting is not allowed); a second set lands on tmpfs.
# REPEAT rounds (default 5); each round runs every client once, in an order
# that turns from round to round, all pinned to the same cores (CPUS, default
# 2,3) with taskset; the figures are the medians. BEFORE names a second
# tarvik-grab (say, one built from the commit before a change), measured in
# the same rounds, so before and after come from one run side by side.
#
#   bench/smallfiles_disk.sh             # build/bin/tarvik-grab must exist
#   COUNT=2000 GRAB=build-cc/bin/tarvik-grab BEFORE=/tmp/old/tarvik-grab bench/smallfiles_disk.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
grab=${GRAB:-$root/build/bin/tarvik-grab}
out="$root/bench/out/smallfiles"
count=${COUNT:-20000}
tmpfs_count=${TMPFS_COUNT:-2000}
repeat=${REPEAT:-5}
cpus=${CPUS:-2,3}
before=${BEFORE:-}

[ -x "$grab" ] || { echo "missing $grab (build first)" >&2; exit 2; }
[ -z "$before" ] || [ -x "$before" ] || { echo "missing $before" >&2; exit 2; }
for tool in nginx wget curl mkfs.ext4 taskset; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh bench)" >&2; exit 2; }
done
mkdir -p "$out/www/one" "$out/www/four"
www="$out/www"

# The served files, made once and kept between runs.
make_files() {  # folder count size
    [ "$(find "$www/$1" -name '*.bin' | wc -l)" -eq "$2" ] && return
    rm -f "$www/$1"/*.bin
    head -c $(($2 * $3)) /dev/urandom >"$out/blob"
    split -b "$3" -a 5 -d --additional-suffix=.bin "$out/blob" "$www/$1/s"
    rm -f "$out/blob"
}
make_files one "$count" 1024
make_files four "$tmpfs_count" 4096
chmod -R a+rX "$www"

mnt="$out/mnt" img="$out/ext4.img" tmp="$out/tmpfs"
mkdir -p "$mnt" "$tmp"
mounted=() ext4=1
cleanup() {
    stop_nginx || true
    for m in "${mounted[@]}"; do umount "$m" || true; done
    rm -f "$img"
}
. bench/loopback_nginx.sh
trap cleanup EXIT
start_nginx "$out" "$www" 2
base=$nginx_base

truncate -s 1G "$img"
if mkfs.ext4 -q -F "$img" && mount -o loop "$img" "$mnt" 2>"$out/mount.err"; then
    mounted+=("$mnt")
else
    echo "skipped the ext4 set: cannot mount a loop image ($(cat "$out/mount.err"))" >&2
    ext4=0
fi
if mount -t tmpfs -o size=512m tmpfs "$tmp" 2>/dev/null; then mounted+=("$tmp"); fi

lists() {  # set
    local list="$out/$1.list"
    (cd "$www/$1" && ls | sort) | sed "s|^|$base/$1/|" >"$list"
    { echo "<html><body>"; sed 's|.*|<a href="&">x</a>|' "$list"; echo "</body></html>"; } >"$out/$1.html"
    sed 's|.*/\(.*\)|url = "&"\noutput = "\1"|' "$list" >"$out/$1.curl"
}
lists one
lists four

now() { date +%s.%N; }
# Each client gets its own state folder, so tarvik's records are on the disk
# under test too.
grab_set() { XDG_STATE_HOME="$2/.state" taskset -c "$cpus" "$grab" --links --download "$2" "$1"; }
before_set() { XDG_STATE_HOME="$2/.state" taskset -c "$cpus" "$before" --links --download "$2" "$1"; }
wget_set() { taskset -c "$cpus" wget -q -i "$1" -P "$2"; }
curl_set() { (cd "$2" && taskset -c "$cpus" curl -s --fail -K "$1"); }

# One timed run of a client into a fresh folder; prints the seconds.
run_once() {  # dest set client input
    local dir="$1/$2-$3" t0 t1
    rm -rf "$dir"
    mkdir -p "$dir"
    sync
    t0=$(now)
    "$3_set" "$4" "$dir" >/dev/null 2>"$out/$2-$3.err" ||
        { echo "$3 failed:" >&2; tail -5 "$out/$2-$3.err" >&2; exit 1; }
    t1=$(now)
    [ "$(find "$dir" -type f -not -path '*/.state/*' | wc -l)" -eq "$(wc -l <"$out/$2.list")" ] ||
        { echo "$3: wrong count of files" >&2; exit 1; }
    rm -rf "$dir"
    python3 -c "print($t1 - $t0)"
}

# REPEAT rounds over the clients, the order turned each round; one line per
# client: name, then its seconds.
rounds() {  # dest set clients...
    local dest=$1 set=$2 n i k c t line
    shift 2
    local clients=("$@") times=()
    for c in "${clients[@]}"; do times+=("$c"); done
    for i in $(seq 0 $((repeat - 1))); do
        for k in $(seq 0 $((${#clients[@]} - 1))); do
            n=$(((k + i) % ${#clients[@]}))
            c=${clients[$n]}
            t=$(run_once "$dest" "$set" "$c" "$out/$set.${input[$c]}") || exit 1
            times[$n]+=" $t"
        done
    done
    for line in "${times[@]}"; do echo "$line"; done
}
declare -A input=([grab]=html [before]=html [wget]=list [curl]=curl)

# The medians, each client's against the peer the goal names.
report() {  # label peer goal
    python3 -c '
import statistics, sys
label, peer, goal = sys.argv[1], sys.argv[2], float(sys.argv[3])
runs = {}
for line in sys.stdin:
    name, *t = line.split()
    runs[name] = sorted(map(float, t))
names = {"grab": "tarvik-grab", "before": "tarvik-grab before", "wget": "wget", "curl": "curl"}
med = {n: statistics.median(t) for n, t in runs.items()}
for n, t in runs.items():
    ratio = "" if n == peer else f"{med[n] / med[peer]:.2f}x {names[peer]}"
    print(f"{label:<26}{names[n]:<20}{med[n]:>8.3f}s  (min {t[0]:.3f}, max {t[-1]:.3f}, {len(t)} runs)  {ratio}")
print(f"{label:<26}goal tarvik-grab <= {goal:.2f}x {names[peer]}:", "met" if med["grab"] <= goal * med[peer] else "NOT met")
' "$@"
}
clients=(grab wget curl)
[ -n "$before" ] && clients=(grab before wget curl)
echo "medians of $repeat rounds, pinned to cores $cpus"
if [ "$ext4" = 1 ]; then
    rounds "$mnt" one "${clients[@]}" | report "$count x 1 KB, ext4" curl 1.0
fi
rounds "$tmp" four "${clients[@]}" | report "$tmpfs_count x 4 KB, tmpfs" wget 0.8
