#!/usr/bin/env bash
# Builds the Debian package in one step and leaves tarvik_<version>_<arch>.deb
# in the top folder, for `sudo apt install ./tarvik_*.deb`:
#   scripts/package.sh            in build-deb/ (no tests built)
#   scripts/package.sh DIR        in an existing build tree (the test command's)
# The dependencies are taken from the binaries (dpkg-shlibdeps). JOBS=N
# limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
dir=${1:-build-deb}
jobs=${JOBS:-$(nproc)}
if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" >/dev/null
else
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs"
rm -f "$dir"/tarvik_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/tarvik_*.deb)
mv -f "$deb" .
echo "built $(basename "$deb")"
