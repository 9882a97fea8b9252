#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while on a scratch
# copy of its seed corpus, all at once, then prints a table of executions
# and coverage. Exits non-zero when a target found a failure; the input is
# kept in the scratch directory and named in the table.
#
#   fuzz/run.sh [-t SECONDS] [TARGET...]
#
# Environment: FUZZ_BUILD (build directory, default build-fuzz),
# FUZZ_WORK (scratch directory, default FUZZ_BUILD/work), CXX (default clang++).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
while getopts "t:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    *) echo "usage: $0 [-t SECONDS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_numbers fuzz_report fuzz_keys fuzz_presenter fuzz_money fuzz_nodes fuzz_find)

build="${FUZZ_BUILD:-$root/build-fuzz}"
work="${FUZZ_WORK:-$build/work}"
cxx="${CXX:-clang++}"
case "$cxx" in *clang*) ;; *) cxx=clang++ ;; esac

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" >/dev/null

# Inputs of more than a block of billing records reach the block joins.
max_len_of() {
  case "$1" in
    fuzz_report) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  dir="$work/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  cp "$root/fuzz/corpus/$target/"* "$dir/corpus/"
  (
    cd "$dir"
    code=0
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$(max_len_of "$target")" -print_final_stats=1 corpus >log 2>&1 || code=$?
    echo "$code" >rc
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

failed=0
printf '%-16s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for target in "${targets[@]}"; do
  dir="$work/$target"
  log="$dir/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(ls "$dir/corpus" | wc -l)
  result=ok
  if [ "$(cat "$dir/rc" 2>/dev/null || echo 1)" != 0 ]; then
    failed=1
    found=$(ls "$dir"/crash-* "$dir"/timeout-* "$dir"/oom-* "$dir"/leak-* 2>/dev/null | head -1 || true)
    result="FAILED: ${found:-see $log}"
  fi
  printf '%-16s %12s %8s %8s %8s  %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result"
done
if [ "$failed" != 0 ]; then
  echo "A target failed; its log and input are under $work"
  for target in "${targets[@]}"; do
    if [ "$(cat "$work/$target/rc" 2>/dev/null || echo 1)" != 0 ]; then
      grep -E 'fuzz check failed|ERROR: |SUMMARY' "$work/$target/log" | head -5 || true
    fi
  done
fi
exit "$failed"
