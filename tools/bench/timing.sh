# Setup and timing helpers for the benchmark scripts; source it, it is not a benchmark itself.
# Sourcing sets source_dir (the source tree) and awk_baseline (the awk one-liner).
#
#   bench_setup BUILD_DIR            sets build (BUILD_DIR, or build/default when empty), convert
#                                    (its orvane-convert) and work (a new folder, removed at exit)
#   bench_table                      $work/table.txt, a full EZNEC table with dot marks, and
#                                    $work/expected.txt, its result with comma marks
#   bench_yagi_table                 $work/table.txt, the EZNEC table of nec2c's three-element Yagi
#                                    in free space (a full sphere, as --gt and --plot want)
#   bench_table_copies N             $work/in/t1.txt to tN.txt, copies of that table
#   bench_check_against_awk          orvane-convert and the awk baseline both write that result
#                                    ($work/convert.txt, $work/awk.txt); fails when one does not
#   bench_load                       the load averages over 1, 5 and 15 minutes
#   bench_median                     the median of the numbers read, one a line
#   bench_elapsed_us CMD...          microseconds of one run of CMD (its output discarded)
#   bench_best BEST NEW              the smaller of the two; BEST may be empty
#   bench_cpu_ms RUNS FILE CMD...    user + system milliseconds per run over RUNS runs of CMD
#                                    (FILE holds /usr/bin/time's output)

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
awk_baseline=$source_dir/tools/bench/awk_baseline.sh

bench_setup() {
  build=${1:-$source_dir/build/default}
  convert=$build/orvane-convert/orvane-convert
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

bench_table() {
  "$build/tools/make_table" --layout eznec --mark dot --expected comma "$work/expected.txt" \
    "$work/table.txt"
}

bench_yagi_table() {
  nec2c -i "$source_dir/tests/data/nec/yagi_free_space.nec" -o "$work/yagi.out"
  "$build/tools/nec_table" "$work/yagi.out" "$work/table.txt"
}

bench_table_copies() {
  mkdir -p "$work/in"
  for k in $(seq "$1"); do cp "$work/table.txt" "$work/in/t$k.txt"; done
}

bench_check_against_awk() {
  "$convert" --mark comma "$work/table.txt" "$work/convert.txt"
  "$awk_baseline" "$work/table.txt" comma "$work/awk.txt"
  cmp "$work/expected.txt" "$work/convert.txt"
  cmp "$work/expected.txt" "$work/awk.txt"
}

bench_load() {
  cut -d' ' -f1-3 /proc/loadavg
}

bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Read from bash's own clock, so that no helper process is timed with the command.
bench_elapsed_us() {
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null
  echo $((${EPOCHREALTIME/./} - start))
}

bench_best() {
  if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi
}

bench_cpu_ms() {
  local runs=$1 file=$2
  shift 2
  /usr/bin/time -o "$file" -f '%U %S' bash -c 'for _ in $(seq "$1"); do "${@:2}"; done' _ \
    "$runs" "$@"
  awk -v runs="$runs" '{ print ($1 + $2) * 1000 / runs }' "$file"
}
