#!/usr/bin/env bash
# Times orvane-convert against the awk baseline in one run, on the same full table and for the
# same decimal mark (a rewrite of every value), after checking that both write the expected
# result. Prints the ratio of their best wall-clock times (target: orvane-convert at least 3x
# faster; exits 1 when missed), their processor time per run, which a busy machine disturbs
# less, and orvane-convert's peak resident memory (target: under 8 MB; exits 1 when missed).
#
#   tools/bench/convert_vs_awk.sh [BUILD_DIR] [RUNS]     (defaults: build/default, 10 runs each)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
runs=${2:-10}

bench_table
bench_check_against_awk

# The best of the runs; the two sides take turns so that a busy moment of the machine does not
# favour either.
convert_us=
awk_us=
for _ in $(seq "$runs"); do
  convert_us=$(bench_best "$convert_us" \
    "$(bench_elapsed_us "$convert" --mark comma "$work/table.txt" "$work/convert.txt")")
  awk_us=$(bench_best "$awk_us" \
    "$(bench_elapsed_us "$awk_baseline" "$work/table.txt" comma "$work/awk.txt")")
done
convert_cpu=$(bench_cpu_ms "$runs" "$work/cpu" "$convert" --mark comma "$work/table.txt" \
  "$work/convert.txt")
awk_cpu=$(bench_cpu_ms "$runs" "$work/cpu" "$awk_baseline" "$work/table.txt" comma "$work/awk.txt")

/usr/bin/time -o "$work/memory" -f %M "$convert" --mark comma "$work/table.txt" "$work/convert.txt"
peak_kb=$(cat "$work/memory")

awk -v c="$convert_us" -v a="$awk_us" -v cc="$convert_cpu" -v ac="$awk_cpu" -v m="$peak_kb" 'BEGIN {
  ratio = a / c
  printf "wall clock, best of each: orvane-convert %.1f ms, awk baseline %.1f ms, awk / orvane-convert %.1fx (target at least 3x)\n", c / 1000, a / 1000, ratio
  printf "processor time per run: orvane-convert %.1f ms, awk baseline %.1f ms, awk / orvane-convert %.1fx\n", cc, ac, ac / cc
  printf "orvane-convert peak resident memory: %.1f MB (target under 8 MB)\n", m / 1024
  exit (ratio >= 3 && m < 8 * 1024) ? 0 : 1
}'
