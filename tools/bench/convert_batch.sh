#!/usr/bin/env bash
# Times a batch of full tables in one run, after checking that every side writes the expected
# result, and prints three figures with their targets (exits 1 when one is missed):
#   - one orvane-convert call with --out-dir against a loop of awk one-liners doing the same
#     extraction, one per table (target: at least 15x less wall time);
#   - the same call with the default --jobs against --jobs 1 (target: at most 0.7 of its wall
#     time on a machine with 2 or more processors);
#   - the peak resident memory of the batch (target: under 16 MB).
# The sides take turns so that a busy moment favours neither: the best run of each side counts
# against awk, the median of adjacent pairs for the jobs ratio. The load average before and after
# is printed with them.
#
#   tools/bench/convert_batch.sh [BUILD_DIR] [TABLES] [RUNS]   (build/default, 100 tables, 3 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
tables=${2:-100}
runs=${3:-3}

mkdir "$work/out" "$work/awk"
bench_table
bench_table_copies "$tables"

awk_loop() {
  for table in "$work"/in/*.txt; do
    "$awk_baseline" "$table" comma "$work/awk/${table##*/}"
  done
}

"$convert" --mark comma --out-dir "$work/out" "$work"/in/*.txt
awk_loop
for k in $(seq "$tables"); do
  cmp -s "$work/expected.txt" "$work/out/t$k.txt" || { echo "orvane-convert: t$k.txt differs" >&2; exit 1; }
  cmp -s "$work/expected.txt" "$work/awk/t$k.txt" || { echo "awk: t$k.txt differs" >&2; exit 1; }
done

load_before=$(bench_load)
# Each side starts with nothing waiting to be written back: otherwise the side after the awk loop
# would pay, in its own sync, for the 100 results the loop left unwritten.
elapsed_us() {
  sync
  bench_elapsed_us "$@"
}
batch_us() { elapsed_us "$convert" --mark comma "$@" --out-dir "$work/out" "$work"/in/*.txt; }
# The jobs ratio is taken from pairs of runs next to each other (their order alternating), and the
# median pair counts: a burst of load from elsewhere on the host then spoils one pair, not the
# figure.
default_us= one_us= awk_us= pair_ratios=
for run in $(seq "$runs"); do
  awk_us=$(bench_best "$awk_us" "$(elapsed_us awk_loop)")
  if ((run % 2)); then
    d=$(batch_us) o=$(batch_us --jobs 1)
  else
    o=$(batch_us --jobs 1) d=$(batch_us)
  fi
  default_us=$(bench_best "$default_us" "$d") one_us=$(bench_best "$one_us" "$o")
  pair_ratios+="$d $o"$'\n'
done
median_ratio=$(awk 'NF { print $1 / $2 }' <<<"$pair_ratios" | bench_median)
/usr/bin/time -o "$work/memory" -f %M "$convert" --mark comma --out-dir "$work/out" "$work"/in/*.txt
peak_kb=$(cat "$work/memory")
load_after=$(bench_load)

awk -v d="$default_us" -v o="$one_us" -v a="$awk_us" -v m="$peak_kb" -v n="$tables" -v jobs="$median_ratio" -v runs="$runs" \
  -v cpus="$(nproc)" -v before="$load_before" -v after="$load_after" 'BEGIN {
  speedup = a / d
  printf "%d tables, %d online processors, load average before %s, after %s\n", n, cpus, before, after
  printf "one call (default --jobs): %.0f ms; loop of awk one-liners: %.0f ms; awk / orvane-convert %.1fx (target at least 15x)\n", d / 1000, a / 1000, speedup
  printf "default --jobs: best %.0f ms; --jobs 1: best %.0f ms; median ratio of %d pairs %.2f (target at most 0.7 with 2 or more processors)\n", d / 1000, o / 1000, runs, jobs
  printf "peak resident memory of the batch: %.1f MB (target under 16 MB)\n", m / 1024
  exit (speedup >= 15 && (cpus < 2 || jobs <= 0.7) && m < 16 * 1024) ? 0 : 1
}'
