#!/usr/bin/env bash
# Times what --summary, --gt and --plot together add to a batch, for two builds of orvane-convert
# in one run (say, before and after a change): one call with --out-dir on 100 full-sphere tables
# (the EZNEC table of nec2c's three-element Yagi in free space) with the three options, against
# the same call without them. Prints, for each build, the median ratio of adjacent pairs of runs
# (their order alternating) and the best time of each side.
#
#   tools/bench/pattern_options.sh BEFORE_PROGRAM AFTER_PROGRAM [BUILD_DIR] [TABLES] [RUNS]
#                                  (build/default for the table tool, 100 tables, 5 runs)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
[ $# -ge 2 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
before=$1 after=$2
bench_setup "${3:-}"
tables=${4:-100}
runs=${5:-5}

bench_yagi_table
bench_table_copies "$tables"
mkdir "$work/out"

asked=(--summary --gt --sky 200 --earth 1000 --plot)
batch_us() {
  local program=$1
  shift
  sync
  bench_elapsed_us "$program" --mark comma "$@" --out-dir "$work/out" "$work"/in/*.txt
}
load_before=$(bench_load)
for side in before after; do
  program=${!side}
  plain_best= asked_best= pairs=
  for run in $(seq "$runs"); do
    if ((run % 2)); then
      p=$(batch_us "$program") a=$(batch_us "$program" "${asked[@]}")
    else
      a=$(batch_us "$program" "${asked[@]}") p=$(batch_us "$program")
    fi
    plain_best=$(bench_best "$plain_best" "$p") asked_best=$(bench_best "$asked_best" "$a")
    pairs+="$a $p"$'\n'
  done
  ratio=$(awk 'NF { print $1 / $2 }' <<<"$pairs" | bench_median)
  awk -v side="$side" -v p="$plain_best" -v a="$asked_best" -v ratio="$ratio" -v runs="$runs" \
    'BEGIN { printf "%s: batch alone best %.0f ms; with --summary --gt --plot best %.0f ms; median ratio of %d pairs %.2f\n", side, p / 1000, a / 1000, runs, ratio }'
done
echo "$tables tables, $(nproc) online processors, load average before $load_before, after $(bench_load)"
