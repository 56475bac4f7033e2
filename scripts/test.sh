#!/usr/bin/env bash
# Installs what is missing, checks the formatting, that includes run
# downward (scripts/check_includes.sh), that docs/HACKING.md's Layout table
# names every folder (scripts/check_docs.sh) and the clang-tidy baseline
# (scripts/tidy.sh, without its slow analyzer checks), builds everything and
# runs every test; then runs the
# core tests again under ASan+UBSan in a build without Qt, which also proves
# the core does not need it, the window tests under ASan+UBSan on the
# offscreen platform, and the address and scanner tests (the threaded
# scanner) under ThreadSanitizer. After the build it installs the program
# into a scratch root and builds the Debian package, and checks both as a
# packager does (scripts/check_package.sh). A failing step shows its whole output.
# The browser test (ctest's browser_e2e) needs playwright-core, installed
# here with npm ci from tests/browser/'s lock file. JOBS=N limits the
# parallel jobs (every core by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=${JOBS:-$(nproc)}

# Runs a command with its output in a file: on success only its last lines
# are shown, on failure all of it (a sanitizer's report included).
quiet() {
    local log
    log=$(mktemp)
    if "$@" >"$log" 2>&1; then
        tail -n 3 "$log"
        rm -f "$log"
    else
        local rc=$?
        cat "$log"
        rm -f "$log"
        return $rc
    fi
}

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

echo "== clang-tidy"
JOBS=$jobs scripts/tidy.sh --no-analyzer

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

echo "== the install and the Debian package, checked as a packager checks them"
quiet scripts/check_package.sh build

echo "== sanitizer build (core only, no Qt)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_GUI=OFF -DTARVIK_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"

echo "== tests under ASan+UBSan"
ASAN_OPTIONS=detect_leaks=1 quiet ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300

echo "== window tests under ASan+UBSan"
cmake -S . -B build-asan-ui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_TESTS=ON >/dev/null
cmake --build build-asan-ui -j "$jobs" --target tarvik_ui_tests
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 quiet build-asan-ui/bin/tarvik_ui_tests

echo "== address and scanner tests under TSan"
# The scanner reads and scans big pages on a few threads; these tests reach
# it directly and through tarvik-grab (built with TSan too, and failing its
# test on a report). The lanes switch stacks on one thread, told to TSan.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TSAN=ON -DTARVIK_GUI=OFF -DTARVIK_TESTS=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target tarvik_core_tests tarvik-grab
TSAN_OPTIONS="halt_on_error=1 exitcode=66" quiet build-tsan/bin/tarvik_core_tests \
    --gtest_filter='Scanner*:LinkList*:TarvikUrl*:TvUrl*:BaseRules*:TarvikGrab.*:TarvikGrabList*:GrabCrawl*:Lanes*:LaneHost*'

echo "== manual pages and completions"
scripts/check_manpages.sh build

echo "== tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300
