#!/usr/bin/env bash
# Side by side on one loopback nginx: TvNetGet (bench/net_bench.cpp) against
# curl and wget on a 200 MB body (into memory and into a file), and against
# curl on 2,000 small pages read over one connection. Every figure is the best
# of RUNS wall-clock runs of a whole process (start-up included for all).
#   bench/net_compare.sh            RUNS=5 by default
# nginx runs as the current user with its own config, pid, logs and temp
# folders under bench/out/, and is stopped by its pid at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/out
runs=${RUNS:-5}
pages=2000

scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCH=ON \
    -DTARVIK_TESTS=OFF -DTARVIK_GUI=OFF >/dev/null
cmake --build build-bench --target net_bench >/dev/null
bench=$root/build-bench/bin/net_bench
[ -x "$bench" ] || bench=$root/build-bench/bench/net_bench

mkdir -p "$out"/www/small "$out"/logs "$out"/tmp
if [ "$(stat -c %s "$out/www/big.bin" 2>/dev/null || echo 0)" != 209715200 ]; then
    head -c 209715200 /dev/urandom >"$out/www/big.bin"
fi
if [ ! -f "$out/www/small/p$(printf %04d $((pages - 1))).html" ]; then
    for ((i = 0; i < pages; i++)); do
        n=$(printf %04d "$i")
        {
            echo "<html><head><title>page $n</title></head><body>"
            for ((j = 0; j < 40; j++)); do echo "<a href=\"p$n-$j.html\">link $j of page $n</a><br>"; done
            echo "</body></html>"
        } >"$out/www/small/p$n.html"
    done
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user $(id -un);"
cat >"$out/nginx.conf" <<CONF
$user_line
worker_processes 1;
daemon off;
pid $out/nginx.pid;
error_log $out/logs/error.log warn;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $out/tmp/body;
    proxy_temp_path $out/tmp/proxy;
    fastcgi_temp_path $out/tmp/fastcgi;
    uwsgi_temp_path $out/tmp/uwsgi;
    scgi_temp_path $out/tmp/scgi;
    types { text/html html; application/octet-stream bin; }
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000;
    keepalive_timeout 60s;
    server {
        listen 127.0.0.1:$port;
        root $out/www;
    }
}
CONF

nginx -p "$out" -c "$out/nginx.conf" &
nginx_pid=$!
trap 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null || true' EXIT
base=http://127.0.0.1:$port
for ((i = 0; i < 100; i++)); do
    curl -s -o /dev/null "$base/small/p0000.html" && break
    sleep 0.05
done

# best-of-RUNS wall time of a command, in milliseconds
best() {
    local best_ms="" t0 t1 ms
    for ((r = 0; r < runs; r++)); do
        t0=$EPOCHREALTIME
        "$@" >/dev/null
        t1=$EPOCHREALTIME
        ms=$(python3 -c "print(f'{($t1 - $t0) * 1000:.1f}')")
        if [ -z "$best_ms" ] || python3 -c "import sys; sys.exit(0 if $ms < $best_ms else 1)"; then
            best_ms=$ms
        fi
    done
    echo "$best_ms"
}
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

urls=()
for ((i = 0; i < pages; i++)); do urls+=("$base/small/p$(printf %04d "$i").html"); done
curl_pages() { curl -s "${urls[@]}"; }

big=$base/big.bin
cat "$out/www/big.bin" >/dev/null  # page cache warm for every contestant
t_curl=$(best curl -s -o /dev/null "$big")
t_wget=$(best wget -q -O /dev/null "$big")
t_mem=$(best "$bench" once memory "$big")
t_null=$(best "$bench" once file "$big" /dev/null)
t_file=$(best "$bench" once file "$big" "$out/tmp/big.copy")
t_curl_file=$(best curl -s -o "$out/tmp/big.curl" "$big")
t_curl_pages=$(best curl_pages)
t_pages=$(best "$bench" once pages "$base/small/" "$pages")
cmp -s "$out/www/big.bin" "$out/tmp/big.copy" || { echo "saved copy differs" >&2; exit 1; }
rm -f "$out/tmp/big.copy" "$out/tmp/big.curl"

printf '\n200 MB body over loopback (best of %d, ms)\n' "$runs"
printf '  %-34s %9s\n' "curl -s -o /dev/null" "$t_curl"
printf '  %-34s %9s  (%s x curl)\n' "wget -q -O /dev/null" "$t_wget" "$(ratio "$t_wget" "$t_curl")"
printf '  %-34s %9s  (%s x curl)\n' "TvNetGet NetUrlRead into memory" "$t_mem" "$(ratio "$t_mem" "$t_curl")"
printf '  %-34s %9s  (%s x curl)\n' "TvNetGet saving to /dev/null" "$t_null" "$(ratio "$t_null" "$t_curl")"
printf '  %-34s %9s  (%s x curl)\n' "TvNetGet saving to a file" "$t_file" "$(ratio "$t_file" "$t_curl")"
printf '  %-34s %9s  (%s x curl; TvNetGet file: %s x this)\n' "curl -s -o the same file" "$t_curl_file" \
    "$(ratio "$t_curl_file" "$t_curl")" "$(ratio "$t_file" "$t_curl_file")"
printf '\n%d small pages, one connection (best of %d, ms)\n' "$pages" "$runs"
printf '  %-34s %9s\n' "curl with all addresses" "$t_curl_pages"
printf '  %-34s %9s  (%s x curl)\n' "TvNetGet one session" "$t_pages" "$(ratio "$t_pages" "$t_curl_pages")"
