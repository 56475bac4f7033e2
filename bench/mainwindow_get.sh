#!/usr/bin/env bash
# Get of the 20 MB bench page from a loopback nginx through the real main
# window (offscreen), side by side with tarvik-grab on the same address; the
# longest stall of a 5 ms timer during the Get; the first paint of a million
# rows. Prints the figures. MAINWINDOW_GET_BEFORE names another mainwindow_get
# (of an older build, say) to run on the same server in the same run, before
# this one; JOBS bounds the build (3 by default).
#   bench/mainwindow_get.sh [SIZE_MB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
size=${1:-20}
runs=${2:-3}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "${JOBS:-3}" --target mainwindow_get tarvik-grab

work=$(mktemp -d)
. bench/loopback_nginx.sh
cleanup() {
    stop_nginx
    rm -rf "$work"
}
trap cleanup EXIT
# The nginx workers run as another user: the folder must be readable to them.
chmod 755 "$work"
mkdir -p "$work/www"
python3 bench/gen_page.py "$size" "$work/www/page.html"

start_nginx "$work" "$work/www"
url="$nginx_base/page.html"

if [ -n "${MAINWINDOW_GET_BEFORE:-}" ]; then
    echo "== before: $MAINWINDOW_GET_BEFORE"
    QT_QPA_PLATFORM=offscreen "$MAINWINDOW_GET_BEFORE" "$url" "$PWD/build/bin/tarvik-grab" "$runs"
    echo "== this build"
fi
QT_QPA_PLATFORM=offscreen build/bin/mainwindow_get "$url" "$PWD/build/bin/tarvik-grab" "$runs"
