#!/usr/bin/env bash
# Re-Routes COUNT addresses (default 10,000) to a real aria2 and measures the
# time from the first request until aria2 lists every one as waiting or
# active: the program's own way (ReRouteList: system.multicall of at most
# 1,000 aria2.addUri) against one aria2.addUri request per address (the
# naive way), in the same run. Every measurement gets a fresh aria2c that
# this script starts on 127.0.0.1 with RPC and a secret and stops by its pid.
# Nothing is fetched: the addresses point at a loopback socket of this
# script that takes connections and never answers, so aria2 keeps its few
# active downloads waiting for a reply and the rest in its queue. Each way
# runs REPEAT times (default 3); the best time counts.
#
#   bench/reroute_compare.sh
#   COUNT=2000 REPEAT=5 bench/reroute_compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
count=${COUNT:-10000}
repeat=${REPEAT:-3}
out="$root/bench/out/reroute"
bin="$root/build/bin/reroute_aria2"

scripts/deps.sh bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BENCH=ON >/dev/null
cmake --build build -j 4 --target reroute_aria2 >/dev/null

rm -rf "$out"
mkdir -p "$out/dl"
secret="bench-$RANDOM$RANDOM"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
aria2_pid="" sink_pid=""
stop_aria2() {
    [ -n "$aria2_pid" ] || return 0
    kill "$aria2_pid" 2>/dev/null || true
    wait "$aria2_pid" 2>/dev/null || true
    aria2_pid=""
}
cleanup() {
    stop_aria2
    [ -z "$sink_pid" ] || { kill "$sink_pid" 2>/dev/null || true; wait "$sink_pid" 2>/dev/null || true; }
}
trap cleanup EXIT

# The socket that never answers; it lives as long as this script.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(3600)
' >"$out/sink.port" &
sink_pid=$!
for _ in $(seq 1 100); do [ -s "$out/sink.port" ] && break; sleep 0.02; done
prefix="http://127.0.0.1:$(cat "$out/sink.port")/files/"

# Starts a fresh, empty aria2c; sets endpoint.
start_aria2() {
    local port
    port=$(free_port)
    aria2c --enable-rpc=true --rpc-listen-all=false --rpc-listen-port="$port" \
        --rpc-secret="$secret" --no-conf=true --daemon=false --quiet=true \
        --dir="$out/dl" --disable-ipv6=true --auto-save-interval=0 --max-tries=1 \
        --timeout=600 --connect-timeout=60 --stop-with-process=$$ >"$out/aria2.log" 2>&1 &
    aria2_pid=$!
    endpoint="http://127.0.0.1:$port/jsonrpc"
    for _ in $(seq 1 200); do
        curl -s --noproxy '*' -o /dev/null -d '{"jsonrpc":"2.0","id":1,"method":"system.listMethods"}' \
            "$endpoint" && return 0
        sleep 0.02
    done
    echo "aria2c did not answer on $endpoint" >&2
    return 1
}

# Runs one way REPEAT times, each against a fresh aria2c; writes the best
# hand-over and the best listed time to $out/MODE.best.
best_of() {  # mode
    local mode=$1 best_h="" best_l="" line h l n
    for _ in $(seq 1 "$repeat"); do
        start_aria2
        if ! line=$("$bin" "$mode" "$endpoint" "$secret" "$count" "$prefix" "$out/dl/" 2>"$out/$mode.err"); then
            echo "$mode failed: $line" >&2
            tail -5 "$out/$mode.err" >&2
            exit 1
        fi
        stop_aria2
        read -r _ h l n <<<"$line"
        echo "  $mode: hand-over ${h}s, all listed ${l}s" >&2
        best_h=$(python3 -c "b='$best_h'; print(min($h, float(b)) if b else $h)")
        best_l=$(python3 -c "b='$best_l'; print(min($l, float(b)) if b else $l)")
    done
    echo "$best_h $best_l" >"$out/$mode.best"
}

echo "== $count addresses to aria2 $(aria2c --version | head -1 | awk '{print $3}') (best of $repeat)"
best_of reroute
best_of naive
read -r rh rl <"$out/reroute.best"
read -r nh nl <"$out/naive.best"

python3 - "$rh" "$rl" "$nh" "$nl" "$count" <<'EOF'
import sys
rh, rl, nh, nl = map(float, sys.argv[1:5])
n = int(sys.argv[5])
print(f"{'way':<34}{'hand-over':>11}{'all listed':>12}{'addresses/s':>13}")
print(f"{'ReRouteList (system.multicall)':<34}{rh:>10.3f}s{rl:>11.3f}s{n / rl:>13.0f}")
print(f"{'one aria2.addUri per address':<34}{nh:>10.3f}s{nl:>11.3f}s{n / nl:>13.0f}")
print(f"naive / ReRouteList: {nl / rl:.1f} x")
print("goals: all listed < 1 s:", "met" if rl < 1.0 else "NOT met",
      "| at least 5 x faster than the naive way:", "met" if nl >= 5 * rl else "NOT met")
EOF
