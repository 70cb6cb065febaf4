#!/usr/bin/env bash
# Times a 100-step sweep with --plot --report against --plot alone, in one run, and prints the
# ratio (exits 1 when it is above 1.2): nec2c's 2 m Yagi (tests/data/nec/yagi_2m_sweep.nec) swept
# in STEPS steps of 0.1 MHz from 140 MHz, a whole sphere at each. The page takes each result's
# figures from the one reading that the pictures need anyway, and its pictures from the SVG files
# --plot draws, so that it costs the page's text alone. Each side runs RUNS times in turns, each
# starting with nothing waiting to be written back; the ratio is the median of the pairs'.
#
#   tools/bench/report_sweep.sh [BUILD_DIR] [STEPS] [RUNS]   (build/default, 100 steps, 7 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
steps=${2:-100}
runs=${3:-7}

sed "s/^FR .*/FR 0 $steps 0 0 140 0.1/" "$source_dir/tests/data/nec/yagi_2m_sweep.nec" \
  >"$work/sweep.nec"
nec2c -i "$work/sweep.nec" -o "$work/sweep.out"
mkdir "$work/out"

sweep_us() {
  rm -f "$work"/out/*
  sync
  bench_elapsed_us "$convert" --mark dot --plot "$@" --out-dir "$work/out" "$work/sweep.out"
}

"$convert" --mark dot --plot --report --out-dir "$work/out" "$work/sweep.out"
[ "$(find "$work/out" -name '*.svg' | wc -l)" -eq "$steps" ] || { echo "not $steps pictures" >&2; exit 1; }
[ "$(grep -c '<tr class="result"' "$work/out/index.html")" -eq "$steps" ] ||
  { echo "not $steps rows on the page" >&2; exit 1; }

load_before=$(bench_load)
ratios= plot_best= report_best=
for run in $(seq "$runs"); do
  # The order turns from run to run, so that neither side always goes first.
  if ((run % 2)); then p=$(sweep_us) r=$(sweep_us --report); else r=$(sweep_us --report) p=$(sweep_us); fi
  plot_best=$(bench_best "$plot_best" "$p")
  report_best=$(bench_best "$report_best" "$r")
  ratios+="$(awk -v r="$r" -v p="$p" 'BEGIN { print r / p }')"$'\n'
done
ratio=$(grep . <<<"$ratios" | bench_median)
load_after=$(bench_load)

awk -v p="$plot_best" -v r="$report_best" -v ratio="$ratio" -v n="$steps" -v runs="$runs" \
  -v bytes="$(wc -c <"$work/sweep.out")" -v page="$(wc -c <"$work/out/index.html")" \
  -v before="$load_before" -v after="$load_after" 'BEGIN {
  printf "%d steps (%.0f MB of engine output), %d runs, load average before %s, after %s\n", n, bytes / 1048576, runs, before, after
  printf "--plot: best %.0f ms; --plot --report: best %.0f ms (a page of %.1f MB)\n", p / 1000, r / 1000, page / 1048576
  printf "--plot --report / --plot: median ratio %.3f (target at most 1.2)\n", ratio
  exit (ratio <= 1.2) ? 0 : 1
}'
