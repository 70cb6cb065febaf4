#!/usr/bin/env bash
# The cost of an idle console: the demo program shows its finished, unchanging screen under Xvfb
# for 10 s, and its CPU time over those seconds (user + system, from /proc/PID/stat) is printed
# as a percentage of one core, after the clock ticks of each thread. The target is under 2 %.
# When the demo reports how many frames it published, that number is printed too.
#
#   tools/bench/idle_cpu.sh [BUILD_DIR]       (default: $ORVANE_BUILD, else build/default)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export ORVANE_BUILD=${1:-${ORVANE_BUILD:-$source_dir/build/default}}
export ORVANE_SOURCE=$source_dir
source "$source_dir/tests/e2e/lib.sh"
seconds=${IDLE_SECONDS:-10}

# utime + stime in clock ticks; the command name in field 2 may hold spaces, so it is cut off.
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  echo "${stat##*) }" | awk '{ print $12 + $13 }'
}

e2e_init
e2e_start_xvfb
e2e_start "$E2E_BUILD/tools/console_demo"
e2e_wait_row 23 '^ Filler line 17 *$'

# Per thread too, so that a busy thread shows where the time goes.
declare -A thread_start
for task in /proc/"$E2E_PID"/task/*; do
  thread_start[${task##*/}]=$(cpu_ticks "${task#/proc/}")
done
start_ticks=$(cpu_ticks "$E2E_PID")
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks "$E2E_PID")
end_ns=$(date +%s%N)
for task in /proc/"$E2E_PID"/task/*; do
  used=$(($(cpu_ticks "${task#/proc/}") - ${thread_start[${task##*/}]:-0}))
  printf 'thread %-16s %d ticks\n' "$(<"$task/comm")" "$used"
done
e2e_running || e2e_fail "the demo ended with status $E2E_STATUS while idle"

awk -v ticks=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" \
  -v ns=$((end_ns - start_ns)) 'BEGIN {
    cpu = ticks / hz; wall = ns / 1e9
    printf "idle console: %.2f s of CPU in %.2f s: %.2f %% of one core (target under 2 %%)\n",
      cpu, wall, 100 * cpu / wall
  }'

e2e_close_window
e2e_wait_exit
frames=$(grep -Ehio 'frames published[: =]+[0-9]+' "$E2E_WORK/program.out" "$E2E_WORK/program.err" |
  grep -Eo '[0-9]+$' | tail -n 1) || true
if [ -n "$frames" ]; then
  echo "frames published: $frames"
else
  echo "frames published: not reported by the demo"
fi
[ "$E2E_STATUS" = 0 ] || e2e_fail "the demo ended with status $E2E_STATUS after the close button"
