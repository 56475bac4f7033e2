#!/usr/bin/env bash
# Installs what is missing, builds tarvik and starts it. Arguments go to the
# program. JOBS=N builds with N jobs (every core by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=OFF >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}"
if [ -x build/bin/tarvik ]; then
    exec build/bin/tarvik "$@"
fi
# Until the window is there, the main job is the command-line grabber.
if [ $# -eq 0 ]; then set -- --links --images --wild-src --plain samples/sample.html; fi
exec build/bin/tarvik-grab "$@"
