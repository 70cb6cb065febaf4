#!/usr/bin/env bash
# Times --array=2x2 --spacing=best on one NEC-2 output (nec2c's nine-element 2 m Yagi in free
# space) against converting the same output with --gt at one elevation, after checking that the
# search prints the array's line and its G/T. Prints the median ratio of adjacent pairs of runs,
# their order alternating, and the best time of each side (target: ratio at most 30; exits 1 when
# missed).
#
#   tools/bench/array_best.sh [BUILD_DIR] [RUNS]   (build/default, 5 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
runs=${2:-5}

nec2c -i "$source_dir/tests/data/nec/yagi_2m_9el.nec" -o "$work/yagi.out"
gt=(--gt --sky 200 --earth 290 --elevations 20)
best=(--array=2x2 --spacing=best)
"$convert" --mark dot "${gt[@]}" "${best[@]}" "$work/yagi.out" "$work/array.txt" >"$work/lines"
[ "$(cut -f2 "$work/lines" | head -1)" = 2x2 ] && [ "$(wc -l <"$work/lines")" -eq 2 ] ||
  { echo "the search printed:" >&2; cat "$work/lines" >&2; exit 1; }

one_us() { bench_elapsed_us "$convert" --mark dot "${gt[@]}" "$@" "$work/yagi.out" "$work/r.txt"; }
load_before=$(bench_load)
gt_best= array_best= pairs=
for run in $(seq "$runs"); do
  if ((run % 2)); then
    g=$(one_us) a=$(one_us "${best[@]}")
  else
    a=$(one_us "${best[@]}") g=$(one_us)
  fi
  gt_best=$(bench_best "$gt_best" "$g") array_best=$(bench_best "$array_best" "$a")
  pairs+="$a $g"$'\n'
done
load_after=$(bench_load)
ratio=$(awk 'NF { print $1 / $2 }' <<<"$pairs" | bench_median)

awk -v g="$gt_best" -v a="$array_best" -v ratio="$ratio" -v runs="$runs" -v cpus="$(nproc)" \
  -v before="$load_before" -v after="$load_after" -v line="$(head -1 "$work/lines")" 'BEGIN {
  printf "%d online processors, load average before %s, after %s\n", cpus, before, after
  printf "array found: %s\n", line
  printf "--gt at one elevation: best %.0f ms; with --array=2x2 --spacing=best: best %.0f ms\n", g / 1000, a / 1000
  printf "best spacing / --gt: median ratio of %d pairs %.2f (target at most 30)\n", runs, ratio
  exit ratio <= 30 ? 0 : 1
}'
