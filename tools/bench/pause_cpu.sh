#!/usr/bin/env bash
# The cost of the conversion program while it waits for the user, under Xvfb: its CPU time (user
# + system, from /proc/PID/stat) over 10 s as a percentage of one core, with the clock ticks of
# each thread, first at the input prompt (the line editor polls every 10 ms), then at a continue
# notice's "Press any key to continue!" pause (an empty name answered with Enter), where the
# driver polls for a key back to back. The target is under 2 % of one core for each.
#
#   tools/bench/pause_cpu.sh [BUILD_DIR]       (default: $ORVANE_BUILD, else build/default)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export ORVANE_BUILD=${1:-${ORVANE_BUILD:-$source_dir/build/default}}
export ORVANE_SOURCE=$source_dir
source "$source_dir/tests/e2e/lib.sh"
seconds=${PAUSE_SECONDS:-10}

# utime + stime in clock ticks; the command name in field 2 may hold spaces, so it is cut off.
cpu_ticks() {
  local stat
  stat=$(<"$1/stat")
  echo "${stat##*) }" | awk '{ print $12 + $13 }'
}

# Nanoseconds the scheduler counted on the CPU; exact where ticks only sample.
run_ns() {
  local first rest
  read -r first rest <"$1/schedstat"
  echo "$first"
}

# Measures the program over $seconds and prints the figure for the wait named by $1, after the
# ticks and the scheduler's milliseconds of each thread.
measure() {
  local task tid start_ticks end_ticks start_ns end_ns ticks ms
  declare -A ticks_start=() ns_start=()
  for task in /proc/"$E2E_PID"/task/*; do
    ticks_start[${task##*/}]=$(cpu_ticks "$task")
    ns_start[${task##*/}]=$(run_ns "$task")
  done
  start_ticks=$(cpu_ticks "/proc/$E2E_PID")
  start_ns=$(date +%s%N)
  sleep "$seconds"
  end_ticks=$(cpu_ticks "/proc/$E2E_PID")
  end_ns=$(date +%s%N)
  for task in /proc/"$E2E_PID"/task/*; do
    tid=${task##*/}
    ticks=$(($(cpu_ticks "$task") - ${ticks_start[$tid]:-0}))
    ms=$((($(run_ns "$task") - ${ns_start[$tid]:-0}) / 1000000))
    printf '  thread %-7s %-16s %3d ticks %5d ms\n' "$tid" "$(<"$task/comm")" "$ticks" "$ms"
  done
  e2e_running || e2e_fail "the program ended with status $E2E_STATUS during the $1"
  awk -v what="$1" -v ticks=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" \
    -v ns=$((end_ns - start_ns)) 'BEGIN {
      cpu = ticks / hz; wall = ns / 1e9
      printf "%s: %.2f s of CPU in %.2f s: %.2f %% of one core (target under 2 %%)\n",
        what, cpu, wall, 100 * cpu / wall
    }'
}

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
e2e_start "$E2E_BUILD/app/orvane"
e2e_wait_row 10 "^ Enter FFTab's file name"
measure "input prompt"

e2e_key Return
e2e_wait_row 14 '^ Press any key to continue! *$'
measure "continue notice's pause"

e2e_close_window
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the program ended with status $E2E_STATUS after the close button"
