#!/usr/bin/env bash
# Builds the benchmark suite (Release, its own build directory), makes the
# 1,000,000-record home once, runs every benchmark and prints one table of
# figures and ratios. Usage: bench/run.sh [--benchmark_filter=REGEX ...]
# Environment: BENCH_BUILD (default build-bench), JOBS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in xxd od cat; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed for the ratios" >&2; exit 1; }
done
found=
for config in /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake /usr/lib/cmake/benchmark/benchmarkConfig.cmake \
        /usr/local/lib/cmake/benchmark/benchmarkConfig.cmake; do
    [ -f "$config" ] && found=yes
done
if [ -z "$found" ]; then
    echo "run.sh: Google Benchmark is needed (Debian: libbenchmark-dev)" >&2
    exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPVTALLY_TESTS=OFF -DPVTALLY_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

# The big home is made once and kept with the build.
big=$build/home-1m
if [ ! -s "$big/BILLHIS.PV" ] || [ "$(stat -c %s "$big/BILLHIS.PV")" -ne 28000000 ]; then
    "$build/pvhome" --random 1000000 --seed 1 --out "$big"
fi

# And the homes of 100,000 and 10,000,000 records for the reports without
# the screen.
make_home() {
    local records=$1 dir=$2
    if [ ! -s "$dir/BILLHIS.PV" ] || [ "$(stat -c %s "$dir/BILLHIS.PV")" -ne $((records * 28)) ]; then
        "$build/pvhome" --random "$records" --seed 1 --out "$dir" >/dev/null
    fi
}
small=$build/home-100k
huge=$build/home-10m
make_home 100000 "$small"
make_home 10000000 "$huge"
# And 1,000,000 records billed in turn to 1,000,000 distinct nodes, and to 48.
nodes=$build/home-1m-nodes
few_nodes=$build/home-1m-48-nodes
[ -s "$nodes/BILLHIS.PV" ] || "$build/pvhome" --random 1000000 --seed 1 --nodes 1000000 --out "$nodes" >/dev/null
[ -s "$few_nodes/BILLHIS.PV" ] || "$build/pvhome" --random 1000000 --seed 1 --nodes 48 --out "$few_nodes" >/dev/null

log=$build/bench-output.txt
table=$build/bench-table.md
rm -f "$table"
if ! "$build/bench/pvtally_bench" \
        --big-home "$big" --small-home "$small" --huge-home "$huge" --filtered-home "$build/home-1m-filtered" \
        --demo-home "$root/examples/demo" --nodes-home "$nodes" --few-nodes-home "$few_nodes" \
        --floor "$build/bench/history_floor" --pvtally "$build/pvtally" \
        --work-dir "$build/bench-work" --table "$table" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
echo "Benchmark details: $log" >&2
cat "$table"
