#!/usr/bin/env bash
# Times orvane-convert on a NEC-2 engine's output against the awk baseline on an EZNEC table of
# the same pattern, in one run: nec2c's full-sphere output of a dipole (65,477 lines of up to 122
# characters) against the table built from it (65,893 lines), the same decimal mark, after
# checking that both write the same result. Prints the ratio of their best wall-clock times
# (target: orvane-convert not slower, ratio at least 1; exits 1 when missed) and their processor
# time per run.
#
#   tools/bench/nec_vs_awk.sh [BUILD_DIR] [RUNS]     (defaults: build/default, 10 runs each)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
runs=${2:-10}

nec2c -i "$source_dir/tests/data/nec/dipole_free_space.nec" -o "$work/model.out"
"$build/tools/nec_table" "$work/model.out" "$work/table.txt"
"$convert" --mark comma "$work/model.out" "$work/convert.txt"
"$awk_baseline" "$work/table.txt" comma "$work/awk.txt"
cmp "$work/convert.txt" "$work/awk.txt"
printf 'engine output: %d lines, %d bytes; table: %d lines\n' "$(wc -l <"$work/model.out")" \
  "$(wc -c <"$work/model.out")" "$(wc -l <"$work/table.txt")"

# The best of the runs; the two sides take turns.
convert_us=
awk_us=
for _ in $(seq "$runs"); do
  convert_us=$(bench_best "$convert_us" \
    "$(bench_elapsed_us "$convert" --mark comma "$work/model.out" "$work/convert.txt")")
  awk_us=$(bench_best "$awk_us" \
    "$(bench_elapsed_us "$awk_baseline" "$work/table.txt" comma "$work/awk.txt")")
done
convert_cpu=$(bench_cpu_ms "$runs" "$work/cpu" "$convert" --mark comma "$work/model.out" \
  "$work/convert.txt")
awk_cpu=$(bench_cpu_ms "$runs" "$work/cpu" "$awk_baseline" "$work/table.txt" comma "$work/awk.txt")

awk -v c="$convert_us" -v a="$awk_us" -v cc="$convert_cpu" -v ac="$awk_cpu" 'BEGIN {
  ratio = a / c
  printf "wall clock, best of each: orvane-convert on the engine output %.1f ms, awk on the table %.1f ms, awk / orvane-convert %.2fx (target at least 1x)\n", c / 1000, a / 1000, ratio
  printf "processor time per run: orvane-convert %.1f ms, awk %.1f ms, awk / orvane-convert %.2fx\n", cc, ac, ac / cc
  exit ratio >= 1 ? 0 : 1
}'
