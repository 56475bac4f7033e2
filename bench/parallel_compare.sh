#!/usr/bin/env bash
# Several downloads at once: tarvik-grab --list L --download D --parallel N
# against aria2c (-jN, one connection a file: -x1 -s1), wget2
# (--max-threads=N) and wget (one at a time), each run alternating with the
# others, all pinned with taskset to the same cores (TOOL_CPUS), the servers
# to others (SERVER_CPUS). Median of RUNS runs (default 5) per tool. Two sets:
#
#   small  2,000 files of 4 KB from bench/delay_server.py, which waits 20 ms
#          before each answer (keep-alive, one asyncio task a connection),
#          --parallel 8 --per-server 8 against aria2c -j8 and wget2 with 8
#          threads and plain wget. Best case 2000 / 8 * 20 ms = 5 s.
#          Goals: tarvik at most 1.1x the faster of aria2c and wget2, at
#          least 6x faster than wget.
#   large  10 files of 100 MB from a loopback nginx (bench/loopback_nginx.sh),
#          --parallel 4 against aria2c -j4. Goal: tarvik's throughput at
#          least 0.9x aria2c's.
#
#   bench/parallel_compare.sh [small|large|all]     # default all
#   GRAB=build-cc/bin/tarvik-grab RUNS=7 bench/parallel_compare.sh small
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
which_set=${1:-all}
grab=${GRAB:-$root/build/bin/tarvik-grab}
out=${OUT:-$root/bench/out/parallel}
runs=${RUNS:-5}
tool_cpus=${TOOL_CPUS:-2,3}
server_cpus=${SERVER_CPUS:-6,7}
small_count=${SMALL:-2000}
delay_ms=${DELAY_MS:-20}
large_count=${LARGE:-10}
large_mb=${LARGE_MB:-100}

[ -x "$grab" ] || { echo "missing $grab (build first, or GRAB=)" >&2; exit 2; }
for tool in aria2c wget2 wget nginx taskset python3 curl; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh bench)" >&2; exit 2; }
done
mkdir -p "$out"
rm -rf "$out/got"

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ "$(type -t stop_nginx)" = function ] && stop_nginx
    rm -rf "$out/got"
}
trap cleanup EXIT

now_ns() { date +%s%N; }

# One run of one tool into a fresh folder; appends its seconds to
# $out/LABEL.times and checks that every file arrived whole.
run_once() {  # label count size command...
    local label=$1 count=$2 size=$3 dir="$out/got/$1" t0 t1 n bad
    shift 3
    rm -rf "$dir"
    mkdir -p "$dir"
    t0=$(now_ns)
    taskset -c "$tool_cpus" "$@" "$dir" >"$out/$label.out" 2>"$out/$label.err" ||
        { echo "$label failed:" >&2; tail -5 "$out/$label.err" >&2; exit 1; }
    t1=$(now_ns)
    n=$(find "$dir" -type f ! -name '*.aria2' | wc -l)
    bad=$(find "$dir" -type f ! -name '*.aria2' ! -size "${size}c" | wc -l)
    [ "$n" -eq "$count" ] && [ "$bad" -eq 0 ] ||
        { echo "$label: $n files, $bad of the wrong size, expected $count of $size bytes" >&2; exit 1; }
    echo "$(((t1 - t0) / 1000000))" >>"$out/$label.times"
    rm -rf "$dir"
}

median() { sort -n "$out/$1.times" | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
all_times() { paste -sd' ' "$out/$1.times"; }

# Rounds of every tool, the order turned by one each round so that none
# always runs first or after the same one.
rounds() {  # count size label...
    local count=$1 size=$2 r i k labels
    shift 2
    labels=("$@")
    for l in "${labels[@]}"; do rm -f "$out/$l.times"; done
    for r in $(seq 0 $((runs - 1))); do
        for i in $(seq 0 $((${#labels[@]} - 1))); do
            k=$(((i + r) % ${#labels[@]}))
            "run_${labels[$k]}" "$count" "$size"
        done
        echo "  round $((r + 1)) of $runs done" >&2
    done
}

small_set() {
    local port list="$out/small.list"
    taskset -c "$server_cpus" python3 bench/delay_server.py "$delay_ms" 4096 3600 >"$out/server.port" &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$out/server.port" ] && break; sleep 0.05; done
    port=$(head -n 1 "$out/server.port")
    seq -f "http://127.0.0.1:$port/s%05g.bin" 1 "$small_count" >"$list"

    run_s_tarvik() { run_once s_tarvik "$1" "$2" "$grab" --list "$list" --parallel 8 --per-server 8 --download; }
    run_s_aria2c() {
        run_once s_aria2c "$1" "$2" aria2c -q -j8 -x1 -s1 --file-allocation=none \
            --auto-file-renaming=false --allow-overwrite=true -i "$list" -d
    }
    run_s_wget2() { run_once s_wget2 "$1" "$2" wget2 -q --max-threads=8 -i "$list" -P; }
    run_s_wget() { run_once s_wget "$1" "$2" wget -q -i "$list" -P; }

    echo "== $small_count files of 4 KB, $delay_ms ms before each answer, median of $runs (cpus $tool_cpus)"
    rounds "$small_count" 4096 s_tarvik s_aria2c s_wget2 s_wget
    local t a w2 w
    t=$(median s_tarvik) a=$(median s_aria2c) w2=$(median s_wget2) w=$(median s_wget)
    for l in s_tarvik s_aria2c s_wget2 s_wget; do echo "  ${l#s_}: $(all_times "$l") ms"; done
    python3 - "$t" "$a" "$w2" "$w" "$small_count" "$delay_ms" <<'EOF'
import sys
t, a, w2, w = map(float, sys.argv[1:5])
n, delay = int(sys.argv[5]), int(sys.argv[6])
ideal = n / 8 * delay
best = min(a, w2)
print(f"{'tool':<28}{'median':>10}{'/ideal':>8}")
for name, v in (("tarvik-grab --parallel 8", t), ("aria2c -j8 -x1", a),
                ("wget2 --max-threads=8", w2), ("wget", w)):
    print(f"{name:<28}{v / 1000:>9.2f}s{v / ideal:>8.2f}")
print(f"ideal {ideal / 1000:.2f} s; tarvik / faster of aria2c and wget2 = {t / best:.2f} "
      f"(goal <= 1.10: {'met' if t <= 1.1 * best else 'NOT met'}); "
      f"wget / tarvik = {w / t:.1f} (goal >= 6: {'met' if w >= 6 * t else 'NOT met'})")
EOF
}

large_set() {
    local www="$out/www" list="$out/large.list" size=$((large_mb * 1048576))
    mkdir -p "$www/large"
    for i in $(seq -w 1 "$large_count"); do
        f="$www/large/l$i.bin"
        [ -f "$f" ] && [ "$(stat -c %s "$f")" -eq "$size" ] || head -c "$size" /dev/urandom >"$f"
    done
    chmod -R a+rX "$www"
    . bench/loopback_nginx.sh
    start_nginx "$out/nginx" "$www" 2
    taskset -pc "$server_cpus" "$nginx_pid" >/dev/null
    for p in $(pgrep -P "$nginx_pid"); do taskset -pc "$server_cpus" "$p" >/dev/null; done
    (cd "$www/large" && ls l*.bin | sort) | head -n "$large_count" | sed "s|^|$nginx_base/large/|" >"$list"
    cat "$www"/large/*.bin >/dev/null  # served from the page cache from here on

    run_l_tarvik() { run_once l_tarvik "$1" "$2" "$grab" --list "$list" --parallel 4 --per-server 4 --download; }
    run_l_aria2c() {
        run_once l_aria2c "$1" "$2" aria2c -q -j4 -x1 -s1 --file-allocation=none \
            --auto-file-renaming=false --allow-overwrite=true -i "$list" -d
    }
    echo "== $large_count files of $large_mb MB from nginx, 4 at once, median of $runs (cpus $tool_cpus)"
    rounds "$large_count" "$size" l_tarvik l_aria2c
    local t a
    t=$(median l_tarvik) a=$(median l_aria2c)
    for l in l_tarvik l_aria2c; do echo "  ${l#l_}: $(all_times "$l") ms"; done
    python3 - "$t" "$a" "$large_count" "$large_mb" <<'EOF'
import sys
t, a = map(float, sys.argv[1:3])
mib = int(sys.argv[3]) * int(sys.argv[4])
tt, ta = mib / (t / 1000), mib / (a / 1000)
print(f"tarvik-grab --parallel 4 {t / 1000:.2f} s ({tt:.0f} MiB/s), aria2c -j4 -x1 "
      f"{a / 1000:.2f} s ({ta:.0f} MiB/s); throughput ratio {tt / ta:.2f} "
      f"(goal >= 0.90: {'met' if tt >= 0.9 * ta else 'NOT met'})")
EOF
}

case "$which_set" in
    small) small_set ;;
    large) large_set ;;
    all) small_set; large_set ;;
    *) echo "usage: $0 [small|large|all]" >&2; exit 2 ;;
esac
