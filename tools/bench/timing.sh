# Timing helpers for the benchmark scripts; source it, it is not a benchmark itself.
#
#   bench_elapsed_us CMD...          microseconds of one run of CMD (its output discarded)
#   bench_best BEST NEW              the smaller of the two; BEST may be empty
#   bench_cpu_ms RUNS FILE CMD...    user + system milliseconds per run over RUNS runs of CMD
#                                    (FILE holds /usr/bin/time's output)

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
