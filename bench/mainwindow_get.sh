#!/usr/bin/env bash
# Get of the 20 MB bench page from a loopback nginx through the real main
# window (offscreen), side by side with tarvik-grab on the same address; the
# longest stall of a 5 ms timer during the Get; the first paint of a million
# rows. Prints the figures.
#   bench/mainwindow_get.sh [SIZE_MB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
size=${1:-20}
runs=${2:-3}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target mainwindow_get tarvik-grab

work=$(mktemp -d)
nginx_pid=""
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The nginx workers run as another user: the folder must be readable to them.
chmod 755 "$work"
mkdir -p "$work/www"
python3 bench/gen_page.py "$size" "$work/www/page.html"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    fastcgi_temp_path $work/fastcgi;
    uwsgi_temp_path $work/uwsgi;
    scgi_temp_path $work/scgi;
    types { text/html html; }
    default_type application/octet-stream;
    sendfile on;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
url="http://127.0.0.1:$port/page.html"
for _ in $(seq 50); do
    curl -s -o /dev/null "$url" && break
    sleep 0.1
done

QT_QPA_PLATFORM=offscreen build/bin/mainwindow_get "$url" "$PWD/build/bin/tarvik-grab" "$runs"
