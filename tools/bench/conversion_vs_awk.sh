#!/usr/bin/env bash
# Times, in one run on the same full table, the program's reader pass against an awk program
# doing the same extraction and re-sort, and the program's writer against a plain loop of one
# writev per line; prints both ratios and the peak memory of a whole in-process conversion.
#
#   tools/bench/conversion_vs_awk.sh [BUILD_DIR]     (default: build/default)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/make_table" --layout eznec --mark dot "$work/table.txt"

csv=$("$build/tools/conversion_bench" --benchmark_format=csv \
  --benchmark_filter='BM_(ReadTable|SaveResults|PlainWritevLoop)$' 2>/dev/null)
ms() { printf '%s\n' "$csv" | awk -F, -v name="\"$1\"" '$1 == name { print $3 }'; }
read_ms=$(ms BM_ReadTable)
save_ms=$(ms BM_SaveResults)
plain_ms=$(ms BM_PlainWritevLoop)

# awk reads the table and writes the re-sorted values; its best of three runs.
awk_ms=
for _ in 1 2 3; do
  start=$(date +%s%N)
  "$source_dir/tools/bench/awk_baseline.sh" "$work/table.txt" dot "$work/awk.txt"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$awk_ms" ] || [ "$took" -lt "$awk_ms" ]; then awk_ms=$took; fi
done

awk -v r="$read_ms" -v a="$awk_ms" -v s="$save_ms" -v p="$plain_ms" 'BEGIN {
  printf "reader pass: %.1f ms, awk extraction and re-sort: %d ms, awk / reader: %.1fx (target at least 2x)\n", r, a, a / r
  printf "writer: %.1f ms, plain writev loop: %.1f ms, writer / plain: %.2f (target at most 1.3)\n", s, p, s / p
}'
