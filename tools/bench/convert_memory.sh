#!/usr/bin/env bash
# Peak resident memory of orvane-convert with --jobs far beyond the processors, which the program
# bounds (four jobs per online processor), and prints each figure with its target (exits 1 when
# one is missed):
#   - -j1024 on 1,000 full tables (hard links to one table: no disk for the tables), every result
#     checked (target: under 64 MB);
#   - -j1024 on 24 tables of 20 MB that never end a line (sparse files), each refused (target:
#     under 64 MB; a line kept in every job took 34 MB a job).
#
#   tools/bench/convert_memory.sh [BUILD_DIR] [TABLES]   (build/default, 1000 tables)
set -euo pipefail
source "$(dirname "$0")/timing.sh"
bench_setup "${1:-}"
tables=${2:-1000}

mkdir "$work/in" "$work/out" "$work/endless" "$work/refused"
bench_table
for k in $(seq "$tables"); do ln "$work/table.txt" "$work/in/t$k.txt"; done
for k in $(seq 24); do
  printf x >"$work/endless/e$k.txt"
  truncate -s 20M "$work/endless/e$k.txt"
done

/usr/bin/time -o "$work/batch" -f %M "$convert" --mark comma -j1024 --out-dir "$work/out" \
  "$work"/in/*.txt
for k in $(seq "$tables"); do
  cmp -s "$work/expected.txt" "$work/out/t$k.txt" || { echo "t$k.txt differs" >&2; exit 1; }
done
status=0
/usr/bin/time -o "$work/lines" -f %M "$convert" --mark comma -j1024 --out-dir "$work/refused" \
  "$work"/endless/*.txt 2>"$work/messages" || status=$?
# /usr/bin/time adds a line of its own when the command fails.
if ((status != 5)) || [[ $(grep -c 'is longer than 16,777,216 bytes' "$work/messages") != 24 ]]; then
  echo "the endless tables were not refused as such (status $status)" >&2
  exit 1
fi

awk -v n="$tables" -v batch="$(tail -n1 "$work/batch")" -v lines="$(tail -n1 "$work/lines")" \
  -v cpus="$(nproc)" 'BEGIN {
  printf "%d online processors, so at most %d jobs\n", cpus, 4 * cpus
  printf "-j1024, %d tables: peak resident memory %.1f MB (target under 64 MB)\n", n, batch / 1024
  printf "-j1024, 24 tables without line ends: peak resident memory %.1f MB (target under 64 MB)\n", lines / 1024
  exit (batch < 64 * 1024 && lines < 64 * 1024) ? 0 : 1
}'
