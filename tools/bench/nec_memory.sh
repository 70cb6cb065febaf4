#!/usr/bin/env bash
# Peak resident memory of orvane-convert on a NEC-2 engine output of many patterns against one of
# a single pattern, both through standard input: nec2c's output of a dipole over ground (one
# whole sphere, theta 0 to 90), and the same output concatenated PATTERNS times (a concatenation
# of runs is one output to the reader). Each pattern is written as soon as it ends, so the peak
# must stay within one pattern's worth (2 MB: its values and its result) of the single pattern's
# (exits 1 when it does not), whatever the number of patterns. Checks that every result of the
# long output equals the single one.
#
#   tools/bench/nec_memory.sh [BUILD_DIR] [PATTERNS]     (defaults: build/default, 100 patterns)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
patterns=${2:-100}

nec2c -i "$source_dir/tests/data/nec/dipole_over_ground.nec" -o "$work/model.out"
mkdir "$work/one" "$work/many"
/usr/bin/time -o "$work/one.peak" -f %M "$convert" --mark dot --out-dir "$work/one" - \
  <"$work/model.out"
for _ in $(seq "$patterns"); do cat "$work/model.out"; done |
  /usr/bin/time -o "$work/many.peak" -f %M "$convert" --mark dot --out-dir "$work/many" -

[ "$(find "$work/many" -type f | wc -l)" -eq "$patterns" ] ||
  { echo "nec_memory: not $patterns results" >&2; exit 1; }
for result in "$work"/many/*.txt; do
  cmp -s "$work/one/stdin-14.1MHz.txt" "$result" || { echo "nec_memory: $result differs" >&2; exit 1; }
done

awk -v one="$(cat "$work/one.peak")" -v many="$(cat "$work/many.peak")" -v n="$patterns" \
  -v bytes="$(wc -c <"$work/model.out")" 'BEGIN {
  printf "one pattern (%.1f MB of output): peak %.1f MB; %d patterns (%.0f MB): peak %.1f MB\n", bytes / 1048576, one / 1024, n, n * bytes / 1048576, many / 1024
  printf "above the single pattern: %.1f MB (target at most 2 MB, one pattern'"'"'s values and result)\n", (many - one) / 1024
  exit (many - one <= 2 * 1024) ? 0 : 1
}'
