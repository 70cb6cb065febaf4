#!/usr/bin/env bash
# Times the batch of full tables with and without pictures in one run, after checking that each
# side writes its results and pictures, and prints two ratios (exits 1 when one misses its
# target):
#   - orvane-convert --plot (SVG) against the same call without --plot (target: at most 1.3);
#   - --plot=png against the same call without --plot (target: at most 4).
# Each ratio comes from pairs of runs, the side without --plot and the side with it in turns,
# each starting with nothing waiting to be written back; the ratios are the medians of the pairs'
# ratios, so that a burst of load from elsewhere on the host spoils one pair, not the figure. The
# load average before and after is printed with them.
#
#   tools/bench/plot_batch.sh [BUILD_DIR] [TABLES] [RUNS]   (build/default, 100 tables, 9 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
tables=${2:-100}
runs=${3:-9}

mkdir "$work/out"
bench_table
bench_table_copies "$tables"

batch_us() {
  sync
  bench_elapsed_us "$convert" --mark comma "$@" --out-dir "$work/out" "$work"/in/*.txt
}

for format in svg png; do
  rm -f "$work"/out/*
  "$convert" --mark comma --plot="$format" --out-dir "$work/out" "$work"/in/*.txt
  for k in $(seq "$tables"); do
    cmp -s "$work/expected.txt" "$work/out/t$k.txt" || { echo "t$k.txt differs" >&2; exit 1; }
    [ -s "$work/out/t$k.$format" ] || { echo "no picture t$k.$format" >&2; exit 1; }
  done
done

load_before=$(bench_load)
svg_ratios= png_ratios= plain_best= svg_best= png_best=
# The SVG pairs first, then the PNG pairs: a PNG batch keeps both processors busy for seconds,
# and its after-effects spoiled the SVG pair that followed it.
for run in $(seq "$runs"); do
  # The order turns from run to run, so that neither side always goes first.
  if ((run % 2)); then p=$(batch_us) s=$(batch_us --plot); else s=$(batch_us --plot) p=$(batch_us); fi
  plain_best=$(bench_best "$plain_best" "$p")
  svg_best=$(bench_best "$svg_best" "$s")
  svg_ratios+="$(awk -v s="$s" -v p="$p" 'BEGIN { print s / p }')"$'\n'
done
for run in $(seq "$runs"); do
  if ((run % 2)); then p=$(batch_us) g=$(batch_us --plot=png); else g=$(batch_us --plot=png) p=$(batch_us); fi
  plain_best=$(bench_best "$plain_best" "$p")
  png_best=$(bench_best "$png_best" "$g")
  png_ratios+="$(awk -v g="$g" -v p="$p" 'BEGIN { print g / p }')"$'\n'
done
svg_ratio=$(grep . <<<"$svg_ratios" | bench_median)
png_ratio=$(grep . <<<"$png_ratios" | bench_median)
load_after=$(bench_load)

awk -v p="$plain_best" -v s="$svg_best" -v g="$png_best" -v sr="$svg_ratio" -v gr="$png_ratio" \
  -v n="$tables" -v runs="$runs" -v cpus="$(nproc)" -v before="$load_before" \
  -v after="$load_after" 'BEGIN {
  printf "%d tables, %d online processors, %d runs, load average before %s, after %s\n", n, cpus, runs, before, after
  printf "without --plot: best %.0f ms; --plot (SVG): best %.0f ms; --plot=png: best %.0f ms\n", p / 1000, s / 1000, g / 1000
  printf "SVG / without: median ratio %.2f (target at most 1.3)\n", sr
  printf "PNG / without: median ratio %.2f (target at most 4)\n", gr
  exit (sr <= 1.3 && gr <= 4) ? 0 : 1
}'
