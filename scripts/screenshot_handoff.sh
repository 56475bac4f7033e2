#!/usr/bin/env bash
# Takes the README's picture of tarvik after a hand-off from the browser:
# builds tarvik and tvie-host into a program folder of their own, gives
# tvie-host the message the extension sends for a selection (framed as the
# browser frames it), and lets the tarvik that tvie-host starts save one
# picture of its window as docs/screenshots/handoff.png once the list is
# filled. Nothing is fetched: the links come from the hand-off file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh shots
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tarvik_shots tvie-host

out="$PWD/docs/screenshots/handoff.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog/tmp"
# The screenshot rig (the program with its scenes) stands in as the tarvik
# that tvie-host starts.
cp build/bin/tarvik_shots "$work/prog/tarvik"
cp build/bin/tvie-host build/bin/libtvie.so "$work/prog/"
printf 'Auto_BuildBase=1\r\nRefiner_AutoShow=0\r\nscanimg=1\r\n' >"$work/prog/tarvik.ini"

python3 - "$work/message" <<'PY'
import json, struct, sys
rows = ["q1-summary.pdf", "q1-figures.xlsx", "q2-summary.pdf", "q2-figures.xlsx",
        "q3-summary.pdf", "q3-figures.xlsx", "charts/revenue.png", "charts/costs.png",
        "archive/2025-all.zip"]
html = "<h2>Quarterly reports</h2><ul>" + "".join(
    '<li><a href="%s">%s</a></li>' % (r, r.rsplit("/", 1)[-1]) for r in rows) + "</ul>"
message = json.dumps({"range": "select", "href": "https://intranet.example.org/reports/2026/",
                      "clientX": 200, "clientY": 300, "selectionHtml": html,
                      "elementHtml": "<li></li>"}).encode()
open(sys.argv[1], "wb").write(struct.pack("=I", len(message)) + message)
PY

rm -f "$out"
TARVIK_SHOT_FILE="$out" timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    "$1/tvie-host" <"$2" >"$2.reply"
    # tvie-host has started tarvik detached; wait for its picture.
    for _ in $(seq 300); do [ -s "$3" ] && ! pgrep -f "^$1/tarvik" >/dev/null && break; sleep 0.1; done
' _ "$work/prog" "$work/message" "$out"
ls -l "$out"
