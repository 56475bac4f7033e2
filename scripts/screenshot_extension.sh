#!/usr/bin/env bash
# Takes the README's picture of the extension's options page with the cookie
# choice ticked: the browser end-to-end test saves it on its way, from the
# headless Chromium it drives (tests/browser/e2e.mjs), into
# docs/screenshots/extension-options.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tarvik tvie-host tvie
(cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
out="$PWD/docs/screenshots/extension-options.png"
rm -f "$out"
TARVIK_EXTENSION_SHOT="$out" node tests/browser/e2e.mjs "$PWD/build/bin"
ls -l "$out"
