#!/usr/bin/env bash
# A list file of 1,000,000 rows opened and saved through tarvik-grab (best of
# 3 runs each), side by side with cp and awk doing the same bytes; the HTML
# export of the same rows; then the real main window's Open, Save and Append
# of the file through its File menu (bench/listfile_window.cpp), with the
# longest stall of a 5 ms timer, and tarvik-grab again in the same run.
#   bench/listfile_compare.sh [ROWS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
rows=${1:-1000000}
runs=${2:-3}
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
awk -v n="$rows" 'BEGIN {
    ORS = "\r\n"
    for (i = 0; i < n; i++) {
        if (i % 5 == 4) print "files/" i "/part.zip"
        else print "http://host" (i % 97) ".example.com/files/" i ".zip"
    }
}' >"$list"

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
else
    echo "(no Qt program built: the window's figures are left out)"
fi
