# Sourced by the benchmarks. best_ms COMMAND...: the best wall time of three
# runs in milliseconds, the output thrown away; exit status 1 (nothing to
# print, a row refused) counts as a run, anything else above it ends the bench.
best_ms() {
    local best="" t0 t1 ms
    for _ in 1 2 3; do
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 || [ $? -eq 1 ] || { echo "failed: $*" >&2; exit 1; }
        t1=$(date +%s%N)
        ms=$(((t1 - t0) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

# best_ms_kb COMMAND...: "MS KB", the best wall time of three runs in
# milliseconds and the peak resident size of that run in kilobytes (wait4's
# ru_maxrss, as /usr/bin/time -v reports it); exit statuses as for best_ms.
best_ms_kb() {
    local best="" best_kb="" t0 t1 ms kb out
    out=$(mktemp)
    for _ in 1 2 3; do
        t0=$(date +%s%N)
        /usr/bin/time -f %M -o "$out" "$@" >/dev/null 2>&1 || [ $? -eq 1 ] ||
            { echo "failed: $*" >&2; rm -f "$out"; exit 1; }
        t1=$(date +%s%N)
        ms=$(((t1 - t0) / 1000000))
        kb=$(tail -n 1 "$out")
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms best_kb=$kb; fi
    done
    rm -f "$out"
    echo "$best $best_kb"
}
