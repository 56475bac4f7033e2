#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan, core only, in build-fuzz)
# and runs each for SECONDS (default 30) on a copy of its seed corpus from
# fuzz/corpus/<name>/. Fails when any target finds a crash, a broken
# invariant, a leak or an input slower than 10 s; the input that did it is
# kept in build-fuzz/fuzz-run/<name>/artifacts/, the log beside it.
#   scripts/fuzz.sh [SECONDS] [NAME...]    (NAME as in fuzz/<name>_fuzz.cpp)
# FUZZ_JOBS=N runs N targets at a time (default 1). FUZZ_MERGE=1 merges what
# a clean run found back into fuzz/corpus/<name>/, keeping only the inputs
# that add coverage; the test builds replay those folders (fuzz_replay.*).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-30}
if [ $# -gt 0 ]; then shift; fi
jobs=${FUZZ_JOBS:-1}
merge=${FUZZ_MERGE:-0}
scripts/deps.sh fuzz

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ=ON -DTARVIK_GUI=OFF -DTARVIK_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in fuzz/*_fuzz.cpp; do names+=("$(basename "$src" _fuzz.cpp)"); done
fi

fuzzstat() { grep -o "stat::$1: *[0-9]*" "$2" | grep -o '[0-9]*$' || echo "?"; }

# One target: its run folder gets the log, the artifacts and a line for the
# table in "result".
fuzz_one() {
    local name=$1 run=build-fuzz/fuzz-run/$1 status=ok
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts" "$run/tmp"
    if [ -d "fuzz/corpus/$name" ]; then cp "fuzz/corpus/$name/"* "$run/corpus/"; fi
    local dict=()
    if [ -f "fuzz/$name.dict" ]; then dict=("-dict=fuzz/$name.dict"); fi
    # The readers' scratch files go to the run folder, not the system's.
    TMPDIR="$PWD/$run/tmp" "build-fuzz/bin/${name}_fuzz" "${dict[@]}" \
        -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 || status=FAILED
    if [ "$status" = ok ] && [ "$merge" = 1 ]; then
        mkdir -p "fuzz/corpus/$name"
        TMPDIR="$PWD/$run/tmp" "build-fuzz/bin/${name}_fuzz" -merge=1 -timeout=10 \
            "fuzz/corpus/$name" "$run/corpus" >"$run/merge.log" 2>&1 || status=FAILED
    fi
    printf '%-13s %-6s %6ss %11s runs %9s runs/s %6s inputs\n' "$name" "$status" "$secs" \
        "$(fuzzstat number_of_executed_units "$run/log")" "$(fuzzstat average_exec_per_sec "$run/log")" \
        "$(find "$run/corpus" -type f | wc -l)" >"$run/result"
}

pids=()
for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$name" &
    pids+=($!)
done
wait "${pids[@]}" || true

failed=()
for name in "${names[@]}"; do
    run=build-fuzz/fuzz-run/$name
    cat "$run/result" 2>/dev/null || echo "$name   no result"
    if ! grep -q ' ok ' "$run/result" 2>/dev/null; then
        failed+=("$name")
        grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$run/log" | head -n 8 >&2 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (see build-fuzz/fuzz-run/<name>/)" >&2
    exit 1
fi
