#!/usr/bin/env bash
# Installs what is missing, checks the formatting and that includes run
# downward (scripts/check_includes.sh) and that docs/HACKING.md's Layout
# table names every folder (scripts/check_docs.sh), builds everything and runs
# every test; then runs the core tests again under ASan+UBSan in a build
# without Qt, which also proves the core does not need it. The browser test
# (ctest's browser_e2e) needs playwright-core, installed here with npm ci
# from tests/browser/'s lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== browser test packages"
# playwright-core only, from the committed lock file; it drives the system's
# chromium and never downloads a browser.
if [ ! -f tests/browser/node_modules/.package-lock.json ] ||
    [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; then
    (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

echo "== formatting"
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^build')
clang-format --dry-run --Werror "${sources[@]}"

echo "== include directions"
scripts/check_includes.sh

echo "== the map of the code"
scripts/check_docs.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

echo "== sanitizer build (core only, no Qt)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_GUI=OFF -DTARVIK_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"

echo "== tests under ASan+UBSan"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300 | tail -n 3

echo "== tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300
