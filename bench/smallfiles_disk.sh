#!/usr/bin/env bash
# Many small files on a real disk: tarvik-grab --download against curl (one
# transfer at a time, an -o per address from a config file, curl -K) and
# wget -i, from a loopback nginx this script starts and stops by its pid.
# The downloads land on an ext4 file system with a journal, made with
# mkfs.ext4 -F in an image file and mounted with mount -o loop (skipped with
# a message where mounting is not allowed); a second set lands on tmpfs.
# Best of REPEAT (default 3) per client.
#
#   bench/smallfiles_disk.sh             # build/bin/tarvik-grab must exist
#   COUNT=2000 GRAB=build-cc/bin/tarvik-grab bench/smallfiles_disk.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
grab=${GRAB:-$root/build/bin/tarvik-grab}
out="$root/bench/out/smallfiles"
count=${COUNT:-20000}
tmpfs_count=${TMPFS_COUNT:-2000}
repeat=${REPEAT:-3}

[ -x "$grab" ] || { echo "missing $grab (build first)" >&2; exit 2; }
for tool in nginx wget curl mkfs.ext4; do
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
best_of() {  # dest label command...
    local dest=$1 label=$2 best="" t0 t1 dir
    shift 2
    for _ in $(seq 1 "$repeat"); do
        dir="$dest/$label"
        rm -rf "$dir"
        mkdir -p "$dir"
        sync
        t0=$(now)
        "$@" "$dir" >/dev/null 2>"$out/$label.err" || { echo "$label failed:" >&2; tail -5 "$out/$label.err" >&2; exit 1; }
        t1=$(now)
        best=$(python3 -c "t=$t1-$t0; b='$best'; print(min(t, float(b)) if b else t)")
    done
    [ "$(find "$dir" -type f | wc -l)" -eq "$(wc -l <"$out/${label%%-*}.list")" ] ||
        { echo "$label: wrong count of files" >&2; exit 1; }
    rm -rf "$dir"
    echo "$best"
}
# Each client gets its own state folder, so tarvik's records are on the disk
# under test too.
grab_set() { XDG_STATE_HOME="$2/.state" "$grab" --links --download "$2" "$1"; }
wget_set() { wget -q -i "$1" -P "$2"; }
curl_set() { (cd "$2" && curl -s --fail -K "$1"); }

row() {  # label grab wget curl
    python3 -c "import sys; l,g,w,c=sys.argv[1],*map(float,sys.argv[2:]); print(f'{l:<26}{g:>10.3f}s{w:>9.3f}s{c:>9.3f}s{g/w:>10.2f}{g/c:>10.2f}')" "$@"
}
printf '%-26s%11s%10s%10s%10s%10s\n' set tarvik-grab wget curl grab/wget grab/curl
if [ "$ext4" = 1 ]; then
    g=$(best_of "$mnt" one-grab grab_set "$out/one.html")
    w=$(best_of "$mnt" one-wget wget_set "$out/one.list")
    c=$(best_of "$mnt" one-curl curl_set "$out/one.curl")
    row "$count x 1 KB, ext4" "$g" "$w" "$c"
    python3 -c "import sys; print('goal grab/curl <= 1.00 on ext4:', 'met' if $g <= $c else 'NOT met')"
fi
g=$(best_of "$tmp" four-grab grab_set "$out/four.html")
w=$(best_of "$tmp" four-wget wget_set "$out/four.list")
c=$(best_of "$tmp" four-curl curl_set "$out/four.curl")
row "$tmpfs_count x 4 KB, tmpfs" "$g" "$w" "$c"
python3 -c "print('goal grab/wget <= 0.80 on tmpfs:', 'met' if $g <= 0.8 * $w else 'NOT met')"
