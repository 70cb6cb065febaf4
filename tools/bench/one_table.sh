#!/usr/bin/env bash
# Times the most common call, one table to one result, against the awk one-liner and against the
# floor: `cat` copying the table into a file (one process that reads the whole table and writes
# more bytes than the result has). The three take turns in each round (their order rotating), each
# after a sync so that none pays for another's writes, and the figures are the medians of the
# per-round ratios, which a burst of load from elsewhere spoils for one round only. Prints both
# ratios with their targets (at least 4x faster than awk, at most 1.5x the floor; exits 1 when
# one is missed) and the load average before and after.
#
#   tools/bench/one_table.sh [BUILD_DIR] [ROUNDS]     (defaults: build/default, 21 rounds)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
rounds=${2:-21}

bench_table
bench_check_against_awk

elapsed_us() {
  sync
  bench_elapsed_us "$@"
}
side() {
  case $1 in
    convert) elapsed_us "$convert" --mark comma "$work/table.txt" "$work/convert.txt" ;;
    awk) elapsed_us "$awk_baseline" "$work/table.txt" comma "$work/awk.txt" ;;
    cat) elapsed_us cat "$work/table.txt" ">$work/copy.txt" ;;
  esac
}
# cat's output is the copy, not the discarded standard output of the timing helper.
cat() { command cat "$1" >"${2#>}"; }

load_before=$(bench_load)
orders=("convert awk cat" "awk cat convert" "cat convert awk")
rows=
for round in $(seq "$rounds"); do
  declare -A us=()
  for name in ${orders[round % 3]}; do us[$name]=$(side "$name"); done
  rows+="${us[convert]} ${us[awk]} ${us[cat]}"$'\n'
done
load_after=$(bench_load)

convert_ms=$(awk 'NF { print $1 / 1000 }' <<<"$rows" | bench_median)
awk_ms=$(awk 'NF { print $2 / 1000 }' <<<"$rows" | bench_median)
cat_ms=$(awk 'NF { print $3 / 1000 }' <<<"$rows" | bench_median)
awk_ratio=$(awk 'NF { print $2 / $1 }' <<<"$rows" | bench_median)
floor_ratio=$(awk 'NF { print $1 / $3 }' <<<"$rows" | bench_median)

awk -v c="$convert_ms" -v a="$awk_ms" -v f="$cat_ms" -v ar="$awk_ratio" -v fr="$floor_ratio" \
  -v rounds="$rounds" -v before="$load_before" -v after="$load_after" -v cpus="$(nproc)" 'BEGIN {
  printf "%d rounds, %d online processors, load average before %s, after %s\n", rounds, cpus, before, after
  printf "medians: orvane-convert %.1f ms, awk one-liner %.1f ms, cat into a file %.1f ms\n", c, a, f
  printf "awk / orvane-convert, median of the rounds: %.2fx (target at least 4x)\n", ar
  printf "orvane-convert / cat, median of the rounds: %.2fx (target at most 1.5x)\n", fr
  exit (ar >= 4 && fr <= 1.5) ? 0 : 1
}'
