#!/usr/bin/env bash
# Times a sweep of many tables the way it is spread over machines, here on this machine alone:
#   - one orvane-convert --out-dir with its default --jobs (one per online processor);
#   - the same call through GNU parallel, as on each node of a sweep ("-S :" is this machine,
#     without ssh, where a sweep names its nodes), to show what parallel adds;
#   - GNU parallel with one job slot per processor, each an orvane-convert --jobs 1, as nodes of
#     one processor each would run it.
# Every side writes the expected result for every table. The tables are hard links to one table,
# read from the page cache: what is timed is the conversion and the writing of the results. The
# sides take turns and the best run of each counts; the load average before and after is printed.
#
#   tools/bench/parallel_sweep.sh [BUILD_DIR] [TABLES] [RUNS]   (build/default, 1000 tables, 3 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
tables=${2:-1000}
runs=${3:-3}
command -v parallel >/dev/null || { echo "GNU parallel is needed: apt install parallel" >&2; exit 1; }
cpus=$(nproc)

bench_table
mkdir "$work/in" "$work/out"
for k in $(seq "$tables"); do ln "$work/table.txt" "$work/in/t$k.txt"; done
cd "$work"

one_call() { "$convert" --mark comma --out-dir out in/*.txt; }
# The command of a sweep, with this machine for its nodes.
through_parallel() {
  ls in/*.txt | parallel -S : -j1 -m "$convert" --mark comma --out-dir out
}
slot_per_processor() {
  ls in/*.txt | parallel -S "$cpus/:" -m "$convert" --mark comma --jobs 1 --out-dir out
}

sides=(one_call through_parallel slot_per_processor)
for side in "${sides[@]}"; do
  rm -f out/*
  "$side"
  for k in $(seq "$tables"); do
    cmp -s expected.txt "out/t$k.txt" || { echo "$side: t$k.txt differs" >&2; exit 1; }
  done
done

load_before=$(bench_load)
declare -A best
for run in $(seq "$runs"); do
  for side in "${sides[@]}"; do
    sync
    best[$side]=$(bench_best "${best[$side]:-}" "$(bench_elapsed_us "$side")")
  done
done
load_after=$(bench_load)

echo "$tables tables, $cpus online processors, load average before $load_before, after $load_after"
for side in "${sides[@]}"; do
  awk -v side="$side" -v us="${best[$side]}" -v base="${best[one_call]}" -v n="$tables" 'BEGIN {
    printf "%-19s best of %d: %6.2f s, %4.0f tables/s, %.2f x the one call'"'"'s time\n", side, '"$runs"', us / 1e6, n / (us / 1e6), us / base
  }'
done
