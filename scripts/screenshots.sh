#!/usr/bin/env bash
# Takes the README's pictures of the main window: builds tarvik, serves a
# sample page and most of the files it links to from a loopback server,
# starts tarvik under Xvfb (with a window manager, for the window captions,
# and a small panel that has a notification area, for the tray picture) so
# that it gets the page, and lets the screenshot sequence of the rig
# (tests/shots/, the program with its scenes) save PNG
# files into docs/screenshots/. The sequence downloads the list into a folder
# that holds one of the files already, so the file-exists question comes up;
# then it pastes three addresses of files under /slow/, which the server
# sends at 300 kB/s, and photographs the status strip during their download;
# then the site scanner crawling /docs/, a tree of pages the server answers
# slowly, and the URL info window with the headers of one entry; last, the
# desktop's notice of a run that ends while the window is in the tray.
# For the picture of the Re-Route menu an aria2c runs on the loopback
# address with an RPC secret, and the settings name it as the default target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh shots
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tarvik_shots

out="$PWD/docs/screenshots"
mkdir -p "$out"
work=$(mktemp -d)
server_pid=""
aria2_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$aria2_pid" ] && kill "$aria2_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A program folder of its own, so the pictures never touch the build's
# settings and histories; tmp exists, so no first-start question.
mkdir -p "$work/prog/tmp" "$work/site"
# Folders in the download folder, for the folder chooser's picture; one empty.
mkdir -p "$work/prog/tmp/2023" "$work/prog/tmp/2024" "$work/prog/tmp/mirror"
# The screenshot rig is the program with its scenes; it goes in as tarvik.
cp build/bin/tarvik_shots "$work/prog/tarvik"
printf 'Auto_BuildBase=1\r\nRefiner_AutoShow=0\r\nscanimg=1\r\nfileexistsdo=0\r\nnettimeout=5000\r\nScanner_ListTake=0\r\n' >"$work/prog/tarvik.ini"

python3 - "$work/site/index.html" "$work/prog/tmp" <<'PY'
import os, sys
files = ["release-notes.html", "manual.pdf", "setup-2.4.1.tar.gz", "setup-2.4.1.zip",
         "checksums.txt", "gallery/spring.jpg", "gallery/summer.jpg", "gallery/autumn.jpg",
         "gallery/winter.jpg", "talks/keynote.pdf", "talks/workshop.mp4", "data/survey-2023.csv",
         "data/survey-2024.csv", "/about.html", "/contact.html",
         "http://mirror.example.net/pub/setup-2.4.1.tar.gz",
         "ftp://ftp.example.org/pub/archive/old-1.0.tar.gz"]
rows = "\n".join('<li><a href="%s">%s</a></li>' % (f, f.rsplit("/", 1)[-1]) for f in files)
page = """<!DOCTYPE html>
<html><head><title>Downloads</title><link rel="stylesheet" href="style.css"></head>
<body><h1>Downloads</h1><img src="logo.png" alt="logo">
<ul>
%s
</ul>
<p>Mirrors: see <a href="mirrors.html">the mirror list</a>.</p>
</body></html>
""" % rows
open(sys.argv[1], "w").write(page)
# The linked files, but for one that answers 404; manual.pdf is in the
# download folder already, smaller than the one served.
site = os.path.dirname(sys.argv[1])
for i, f in enumerate(files + ["style.css", "logo.png", "mirrors.html"]):
    if "://" in f or f == "talks/workshop.mp4":
        continue
    path = os.path.join(site, f.lstrip("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(bytes(1000 + 2917 * i))
open(os.path.join(site, "manual.pdf"), "wb").write(bytes(48213))
open(os.path.join(sys.argv[2], "manual.pdf"), "wb").write(bytes(20480))
# The slowly served files: a 3 MB image and its two small companions.
os.makedirs(os.path.join(site, "slow"))
for name, size in [("tarvik-2.4.1-dvd.iso", 3 << 20), ("tarvik-2.4.1-dvd.iso.sha256", 90),
                   ("tarvik-2.4.1-dvd.iso.sig", 566), ("tarvik-2.4.1-amd64.tar.xz", 3 << 20),
                   ("tarvik-2.4.1-arm64.tar.xz", 3 << 20), ("tarvik-2.4.1-i386.tar.xz", 3 << 20),
                   ("tarvik-2.4.1-riscv64.tar.xz", 3 << 20)]:
    open(os.path.join(site, "slow", name), "wb").write(bytes(size))
# The manual for the scanner: chapters in a tree, each with its figures, a
# PDF and a way back to the downloads page.
docs = os.path.join(site, "docs")
os.makedirs(os.path.join(docs, "img"))
def chapter(n):
    return "index.html" if n == 0 else "chapter-%02d.html" % n
for n in range(40):
    links = [chapter(k) for k in (2 * n + 1, 2 * n + 2) if k < 40]
    links += ["img/fig-%02d-%s.png" % (n, x) for x in "ab"] + ["chapter-%02d.pdf" % n, "../index.html"]
    body = "".join('<li><a href="%s">%s</a></li>' % (l, l) for l in links)
    open(os.path.join(docs, chapter(n)), "w").write(
        "<html><body><h1>Chapter %d</h1><ul>%s</ul></body></html>" % (n, body))
    for l in links[-4:-1]:
        open(os.path.join(docs, l), "wb").write(bytes(2000 + 97 * n))
PY

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A static server on the loopback address that paces what it sends under
# /slow/ to 300 kB/s (15 kB every 50 ms) and answers under /docs/ after
# 150 ms, so that a crawl there takes its time.
python3 - "$work/site" "$port" >/dev/null 2>&1 <<'PY' &
import functools, http.server, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/docs/"):
            time.sleep(0.15)
        return super().do_GET()
    def copyfile(self, source, outputfile):
        if not self.path.startswith("/slow/"):
            return super().copyfile(source, outputfile)
        start = time.monotonic()
        sent = 0
        while True:
            chunk = source.read(15 * 1024)
            if not chunk:
                break
            outputfile.write(chunk)
            outputfile.flush()
            sent += 1
            time.sleep(max(0.0, start + sent * 0.05 - time.monotonic()))
    def log_message(self, *args):
        pass
handler = functools.partial(Handler, directory=sys.argv[1])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler).serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null && break
    sleep 0.1
done

# The Re-Route target that the menu's picture shows as installed: an aria2c
# that answers only on the loopback address and only with its secret. It is
# asked for nothing but its version.
aria2_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
aria2_secret="shots-$RANDOM$RANDOM"
mkdir -p "$work/aria2"
aria2c --enable-rpc=true --rpc-listen-all=false --rpc-listen-port="$aria2_port" \
    --rpc-secret="$aria2_secret" --no-conf=true --quiet=true --disable-ipv6=true \
    --dir="$work/aria2" --stop-with-process=$$ >/dev/null 2>&1 &
aria2_pid=$!
for _ in $(seq 50); do
    python3 - "$aria2_port" "$aria2_secret" 2>/dev/null <<'PY' && break
import json, sys, urllib.request
body = json.dumps({"jsonrpc": "2.0", "id": "shots", "method": "aria2.getVersion",
                   "params": ["token:" + sys.argv[2]]}).encode()
urllib.request.urlopen("http://127.0.0.1:%s/jsonrpc" % sys.argv[1], body, timeout=1)
PY
    sleep 0.1
done
# The version check of the About page's picture asks this server.
mkdir -p "$work/site/files"
printf 'tarvik version information\r\n%%versionstrings%%\r\nversion=0.2.0\r\nwebserver=127.0.0.1:%s/\r\nweburlver=files/ver.php\r\nwebhomepage=http://www.tarvik.example/\r\n%%versionstrings end%%\r\nRelease notes:\r\n  - the preferences dialog\r\n%%eof%%' \
    "$port" >"$work/site/files/ver.php"
printf 'webserver=127.0.0.1:%s/\r\n' "$port" >>"$work/prog/tarvik.ini"
printf 'savedirs=/srv/mirror/releases/,/home/shared/downloads/\r\n' >>"$work/prog/tarvik.ini"
printf 'ReRouteDefaultId=aria2\r\nReRoute_Aria2Rpc=http://127.0.0.1:%s/jsonrpc\r\nReRoute_Aria2Secret=%s\r\n' \
    "$aria2_port" "$aria2_secret" >>"$work/prog/tarvik.ini"

# Window titles with the icon and the caption only: this window manager
# would draw a close box on every window, even on a dialog that asks for none.
sed 's|<titleLayout>[A-Z]*</titleLayout>|<titleLayout>NL</titleLayout>|' /etc/xdg/openbox/rc.xml >"$work/openbox.xml"

# A notification daemon on a session bus of its own, for the notice at a
# download's end.
cat >"$work/dunstrc" <<'EOF'
[global]
    font = DejaVu Sans 10
    width = 340
    origin = top-right
    offset = 12x12
    frame_width = 1
    frame_color = "#6a7f96"
    padding = 10
    horizontal_padding = 12
    icon_position = off
    show_indicators = no
    format = "<b>%s</b>\n%b"
[urgency_normal]
    background = "#f4f6f8"
    foreground = "#1d2733"
    timeout = 0
EOF

rm -f "$out"/*.png
TARVIK_SHOTS_DIR="$out" timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
    openbox --config-file "$3" >/dev/null 2>&1 &
    trayer --edge bottom --align right --widthtype request --height 26 --SetDockType true >/dev/null 2>&1 &
    dunst -conf "$4" >/dev/null 2>&1 &
    sleep 1
    "$1" "$2"
' _ "$work/prog/tarvik" "http://127.0.0.1:$port/index.html" "$work/openbox.xml" "$work/dunstrc"
ls -l "$out"
