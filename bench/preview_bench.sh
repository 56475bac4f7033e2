#!/usr/bin/env bash
# The download preview of lists of 100,000 and 1,000,000 rows through
# tarvik-grab --dry-run (best of 3 runs each, output to /dev/null), in the
# short and the rebuilt naming, into a folder that already holds one file in
# a hundred of the list and the rebuilt tree's folders, each with its peak
# resident size. Also the same list only read and printed, which is the part
# of the time that is not the preview, and beside them the peers: python3
# doing the least of the short naming's work (bench/preview_peer.py) and
# `ls -f` listing the folder once. TARVIK_GRAB_BEFORE= another tarvik-grab
# times an older build beside this one in the same run; CORES= a core list
# (taskset) the whole bench keeps to.
#   bench/preview_bench.sh [ROWS...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${CORES:-}" ] && [ -z "${TV_PINNED:-}" ]; then
    TV_PINNED=1 exec taskset -c "$CORES" "$0" "$@"
fi
scripts/deps.sh bench
[ $# -gt 0 ] || set -- 100000 1000000
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-3}" --target tarvik-grab >/dev/null
. bench/timing.sh
grab=build/bin/tarvik-grab
before=${TARVIK_GRAB_BEFORE:-}
base=http://base.example.com/d/page.html
work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT

bench_rows() {
    local rows=$1 list
    work=$(mktemp -d)
    list="$work/big.tls"
    # Full addresses over 97 servers and 400 folders, one row in ten relative
    # (joined to the BASE), one in fifty a script's address, one in a hundred
    # naming the same file as an earlier row, CR LF after each.
    awk -v n="$rows" 'BEGIN {
        ORS = "\r\n"
        for (i = 0; i < n; i++) {
            if (i % 10 == 9) print "rel/" i ".zip"
            else if (i % 50 == 7) print "http://host" (i % 97) ".example.com/get.php?id=" i
            else if (i % 100 == 3) print "http://host" (i % 97) ".example.com/again/" (i - 1) ".zip"
            else print "http://host" (i % 97) ".example.com/files/" (i % 400) "/" i ".zip"
        }
    }' >"$list"
    mkdir -p "$work/dl"
    awk -v n="$rows" -v d="$work/dl" 'BEGIN { for (i = 0; i < n; i += 100) print d "/" i ".zip" }' |
        xargs touch
    for f in "$work"/dl/*.zip; do echo x >"$f"; done

    "$grab" --list "$list" --base "$base" --download "$work/dl" --naming 1 --dry-run |
        tail -1
    printf '%s rows\n' "$rows"
    printf '%-58s %8s %8s\n' "what" "best ms" "peak MB"
    row() {
        local what=$1 r
        shift
        r=$(best_ms_kb "$@")
        printf '%-58s %8s %8s\n' "$what" "${r% *}" "$((${r#* } / 1024))"
    }
    row "tarvik-grab --list F (read and print only)" "$grab" --list "$list"
    for n in 1 3; do
        row "tarvik-grab --list F --download D --naming $n --dry-run" \
            "$grab" --list "$list" --base "$base" --download "$work/dl" --naming $n --dry-run
        if [ -n "$before" ]; then
            row "before: --download D --naming $n --dry-run" \
                "$before" --list "$list" --base "$base" --download "$work/dl" --naming $n --dry-run
        fi
    done
    row "python3 bench/preview_peer.py F BASE D (short naming)" \
        python3 bench/preview_peer.py "$list" "$base" "$work/dl"
    row "ls -f D (the folder listed once)" ls -f "$work/dl"
    rm -rf "$work"
}

for rows in "$@"; do bench_rows "$rows"; done
echo "goal: 1,000,000 rows under 1000 ms, 100,000 under 150 ms"
