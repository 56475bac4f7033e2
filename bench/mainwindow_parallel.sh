#!/usr/bin/env bash
# The main window (offscreen) downloading FILES files of 4 KB from a loopback
# nginx, PARALLEL at once, with the Downloads panel shown: the longest stall
# of a 5 ms timer during the run, and its time. JOBS bounds the build.
#   bench/mainwindow_parallel.sh [FILES] [PARALLEL] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
files=${1:-2000}
parallel=${2:-8}
runs=${3:-5}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "${JOBS:-3}" --target mainwindow_parallel

work=$(mktemp -d)
. bench/loopback_nginx.sh
cleanup() {
    stop_nginx
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/www"
python3 - "$work/www" "$files" <<'PY'
import os, sys
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], "f%d.bin" % i), "wb") as f:
        f.write(os.urandom(4096))
PY
start_nginx "$work" "$work/www"
QT_QPA_PLATFORM=offscreen build/bin/mainwindow_parallel "$nginx_base" "$files" "$parallel" "$runs"
