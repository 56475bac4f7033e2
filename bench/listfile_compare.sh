#!/usr/bin/env bash
# A list file of 1,000,000 rows opened and saved through tarvik-grab (best of
# 3 runs each), side by side with cp and awk doing the same bytes; the HTML
# export of the same rows; then the real main window's Open, Save and Append
# of the file through its File menu (bench/listfile_window.cpp), with the
# longest stall of a 5 ms timer, and tarvik-grab again in the same run.
# Then a list of BIG rows (5,000,000 unless given) opened and saved by
# tarvik-grab and by awk, each with the peak resident size of its best run.
# LISTFILE_WINDOW_BEFORE= another build's listfile_window runs right after
# this one's on the same file; CORES= a core list (taskset) the whole
# comparison keeps to, for figures away from other work on the machine.
#   bench/listfile_compare.sh [ROWS] [RUNS] [BIG]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${CORES:-}" ] && [ -z "${TV_PINNED:-}" ]; then
    TV_PINNED=1 exec taskset -c "$CORES" "$0" "$@"
fi
scripts/deps.sh bench
rows=${1:-1000000}
runs=${2:-3}
big_rows=${3:-5000000}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target tarvik-grab >/dev/null
if cmake --build build -j "$(nproc)" --target listfile_window >/dev/null 2>&1; then
    window=build/bin/listfile_window
else
    window=""
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list="$work/big.tls"
# Addresses and relative rows of a grabbed list, CR LF after each.
make_list() {
    awk -v n="$1" 'BEGIN {
        ORS = "\r\n"
        for (i = 0; i < n; i++) {
            if (i % 5 == 4) print "files/" i "/part.zip"
            else print "http://host" (i % 97) ".example.com/files/" i ".zip"
        }
    }' >"$2"
}
make_list "$rows" "$list"

. bench/timing.sh

grab=build/bin/tarvik-grab
"$grab" --list "$list" --save-list "$work/out.tls"
cmp -s "$list" "$work/out.tls" || { echo "the saved list differs from the opened one" >&2; exit 1; }

printf '%s rows, %s bytes\n' "$rows" "$(stat -c %s "$list")"
printf '%-46s %8s\n' "what" "best ms"
row() { printf '%-46s %8s\n' "$1" "$2"; }
row "tarvik-grab --list F --save-list OUT" "$(best_ms "$grab" --list "$list" --save-list "$work/out.tls")"
row "tarvik-grab --list F (printed to /dev/null)" "$(best_ms "$grab" --list "$list")"
row "tarvik-grab --list F --export-html OUT" \
    "$(best_ms "$grab" --list "$list" --base http://h/d/p.html --headline --export-html "$work/out.html")"
row "cp F OUT" "$(best_ms cp "$list" "$work/cp.tls")"
row "awk (CR LF records in and out) F > OUT" \
    "$(best_ms sh -c "awk 'BEGIN { RS = \"\\r\\n\"; ORS = \"\\r\\n\" } { print }' '$list' >'$work/awk.tls'")"
echo "goal: tarvik-grab open and save each under 1000 ms"

if [ -n "$window" ]; then
    QT_QPA_PLATFORM=offscreen "$window" "$list" "$work/window.tls" "$PWD/$grab" "$runs"
    if [ -n "${LISTFILE_WINDOW_BEFORE:-}" ]; then
        echo "before: $LISTFILE_WINDOW_BEFORE"
        QT_QPA_PLATFORM=offscreen "$LISTFILE_WINDOW_BEFORE" "$list" "$work/window.tls" \
            "$PWD/$grab" "$runs"
    fi
else
    echo "(no Qt program built: the window's figures are left out)"
fi

# The big list: time and peak resident size, the latter also as a multiple
# of the file's size.
huge="$work/huge.tls"
rm -f "$work"/*.tls "$work/out.html"
make_list "$big_rows" "$huge"
size=$(stat -c %s "$huge")
"$grab" --list "$huge" --save-list "$work/out.tls"
cmp -s "$huge" "$work/out.tls" || { echo "the saved big list differs from the opened one" >&2; exit 1; }
rm -f "$work/out.tls"
printf '\n%s rows, %s bytes\n' "$big_rows" "$size"
printf '%-46s %8s %8s %7s\n' "what" "best ms" "peak MB" "x file"
big_row() {
    local what=$1 r ms kb
    shift
    r=$(best_ms_kb "$@")
    ms=${r% *} kb=${r#* }
    printf '%-46s %8s %8s %7s\n' "$what" "$ms" "$((kb / 1024))" \
        "$(awk -v k="$kb" -v s="$size" 'BEGIN { printf "%.2f", k * 1024 / s }')"
}
big_row "tarvik-grab --list F --save-list OUT" "$grab" --list "$huge" --save-list "$work/out.tls"
big_row "tarvik-grab --list F (printed to /dev/null)" "$grab" --list "$huge"
big_row "awk (CR LF records in and out) F > OUT" \
    sh -c "awk 'BEGIN { RS = \"\\r\\n\"; ORS = \"\\r\\n\" } { print }' '$huge' >'$work/awk.tls'"
echo "goals: tarvik-grab's save at most awk's time and at most 1.5 times the file resident"
