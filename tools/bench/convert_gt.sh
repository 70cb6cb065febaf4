#!/usr/bin/env bash
# Times what --gt adds to a batch: one orvane-convert call with --out-dir on 100 full-sphere tables
# (the EZNEC table of nec2c's three-element Yagi in free space), with --gt at the default nine
# elevations against the same call without it, after checking that the --gt call prints nine lines
# per table. Prints the median ratio of adjacent pairs of runs, their order alternating, and the
# best time of each side (target: ratio at most 1.5; exits 1 when missed).
#
#   tools/bench/convert_gt.sh [BUILD_DIR] [TABLES] [RUNS]   (build/default, 100 tables, 5 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
tables=${2:-100}
runs=${3:-5}

bench_yagi_table
bench_table_copies "$tables"
mkdir "$work/out"

gt=(--gt --sky 200 --earth 1000)
"$convert" --mark comma "${gt[@]}" --out-dir "$work/out" "$work"/in/*.txt >"$work/lines"
[ "$(wc -l <"$work/lines")" -eq $((tables * 9)) ] ||
  { echo "--gt printed $(wc -l <"$work/lines") lines, not $((tables * 9))" >&2; exit 1; }

# Each side starts with nothing waiting to be written back, as in convert_batch.sh.
batch_us() {
  sync
  bench_elapsed_us "$convert" --mark comma "$@" --out-dir "$work/out" "$work"/in/*.txt
}
load_before=$(bench_load)
plain_best= gt_best= pairs=
for run in $(seq "$runs"); do
  if ((run % 2)); then
    p=$(batch_us) g=$(batch_us "${gt[@]}")
  else
    g=$(batch_us "${gt[@]}") p=$(batch_us)
  fi
  plain_best=$(bench_best "$plain_best" "$p") gt_best=$(bench_best "$gt_best" "$g")
  pairs+="$g $p"$'\n'
done
load_after=$(bench_load)
ratio=$(awk 'NF { print $1 / $2 }' <<<"$pairs" | bench_median)

awk -v p="$plain_best" -v g="$gt_best" -v ratio="$ratio" -v n="$tables" -v runs="$runs" \
  -v cpus="$(nproc)" -v before="$load_before" -v after="$load_after" 'BEGIN {
  printf "%d tables, %d online processors, load average before %s, after %s\n", n, cpus, before, after
  printf "batch alone: best %.0f ms; with --gt at nine elevations: best %.0f ms\n", p / 1000, g / 1000
  printf "--gt / batch alone: median ratio of %d pairs %.2f (target at most 1.5)\n", runs, ratio
  exit ratio <= 1.5 ? 0 : 1
}'
