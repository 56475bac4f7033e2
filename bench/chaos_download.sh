#!/usr/bin/env bash
# The chaos download suite at full size: ADDRESSES (default 10,000) addresses
# from the hostile loopback server of tests/download/chaos/chaos_download.py,
# downloaded by tarvik-grab --download and by the main window's run
# (chaos_window). Each driver's process takes 8,000 of them in one run
# (overwrite, naming 1, netresume on), so that its resident size after 1,000
# is set against the end of a long run, then 2,000 in a second one over the
# same folder (skip, naming 3, netresume off). Prints, per
# driver: addresses, files complete, errors, the resident size after 1,000
# addresses and at the end, and the time; exits 1 when a check failed.
#
#   bench/chaos_download.sh              # build/ with -DTARVIK_TESTS=ON
#   ADDRESSES=2000 SEED=5 bench/chaos_download.sh
#   PARALLEL=4 bench/chaos_download.sh   # 4 addresses at once (netparallel, netperserver)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
addresses=${ADDRESSES:-10000}
seed=${SEED:-17}
parallel=${PARALLEL:-1}
chaos=tests/download/chaos/chaos_download.py
status=0
for driver in grab window; do
    exe="$build/bin/tarvik-grab"
    [ "$driver" = window ] && exe="$build/bin/chaos_window"
    if [ ! -x "$exe" ]; then
        echo "missing $exe (build with -DTARVIK_TESTS=ON first)" >&2
        status=2
        continue
    fi
    QT_QPA_PLATFORM=offscreen python3 "$chaos" --driver "$driver" --exe "$exe" \
        --addresses "$addresses" --seed "$seed" --timeout-ms 1000 \
        --runs overwrite:1:1:4,skip:3:0:1 --parallel "$parallel" || status=1
done
exit $status
