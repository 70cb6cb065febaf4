# CPU use of the program under test while it waits, for the idle and pause benchmarks; source it
# after tests/e2e/lib.sh, it is not a benchmark itself.
#
#   cpu_silent_audio                  # after e2e_init: OpenAL Soft's null output, nothing written
#   cpu_measure "input prompt"        # $E2E_PID over $CPU_SECONDS, per thread and whole
#
# The machine may be busy with other work: the figures are the program's own CPU time (clock
# ticks and the scheduler's nanoseconds of each thread), not shares of the wall clock.

CPU_SECONDS=${CPU_SECONDS:-20}

# The sound as a user without a sound card runs it: discarded, no WAV file growing.
cpu_silent_audio() {
  printf '[general]\ndrivers=null\n' >"$E2E_WORK/alsoft.conf"
  export ALSOFT_CONF=$E2E_WORK/alsoft.conf
}

# utime + stime in clock ticks; the command name in field 2 may hold spaces, so it is cut off.
cpu_ticks() {
  local stat
  stat=$(<"$1/stat") || return 1
  echo "${stat##*) }" | awk '{ print $12 + $13 }'
}

# Nanoseconds the scheduler counted on the CPU; exact where ticks only sample.
cpu_run_ns() {
  local first rest
  read -r first rest <"$1/schedstat" || return 1
  echo "$first"
}

# Times the thread went to sleep of its own accord: its wake-ups.
cpu_wakeups() {
  local key value
  while read -r key value; do
    if [ "$key" = voluntary_ctxt_switches: ]; then
      echo "$value"
      return 0
    fi
  done <"$1/status"
  return 1
}

# Measures $E2E_PID over $CPU_SECONDS and prints, for the wait named by $1, the ticks, the
# scheduler's milliseconds and the wake-ups of each thread, then the whole process as a share of one core (the
# process's ticks count threads that ended meanwhile, the scheduler's sum only those listed at the
# end), and the load average of the machine at the end.
cpu_measure() {
  local task tid start_ticks end_ticks start_ns end_ns ticks ms wakeups total_ms=0
  local -A ticks_start=() ns_start=() wakeups_start=()
  for task in /proc/"$E2E_PID"/task/*; do
    ticks_start[${task##*/}]=$(cpu_ticks "$task" 2>/dev/null) || continue
    ns_start[${task##*/}]=$(cpu_run_ns "$task" 2>/dev/null) || continue
    wakeups_start[${task##*/}]=$(cpu_wakeups "$task" 2>/dev/null) || continue
  done
  start_ticks=$(cpu_ticks "/proc/$E2E_PID")
  start_ns=$(date +%s%N)
  sleep "$CPU_SECONDS"
  end_ticks=$(cpu_ticks "/proc/$E2E_PID")
  end_ns=$(date +%s%N)
  # A thread may end between the listing and the reading (the audio output's, when it rests).
  for task in /proc/"$E2E_PID"/task/*; do
    tid=${task##*/}
    ticks=$(cpu_ticks "$task" 2>/dev/null) || continue
    ms=$(cpu_run_ns "$task" 2>/dev/null) || continue
    wakeups=$(cpu_wakeups "$task" 2>/dev/null) || continue
    ticks=$((ticks - ${ticks_start[$tid]:-0}))
    ms=$(((ms - ${ns_start[$tid]:-0}) / 1000000))
    wakeups=$((wakeups - ${wakeups_start[$tid]:-0}))
    total_ms=$((total_ms + ms))
    printf '  thread %-7s %-16s %4d ticks %6d ms %7d wake-ups\n' "$tid" "$(<"$task/comm")" \
      "$ticks" "$ms" "$wakeups"
  done
  e2e_running || e2e_fail "the program ended with status $E2E_STATUS during the $1"
  awk -v what="$1" -v ticks=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" \
    -v ns=$((end_ns - start_ns)) -v ms=$total_ms -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
      cpu = ticks / hz; wall = ns / 1e9
      printf "%s: %.2f s of CPU in %.2f s: %.2f %% of one core by ticks, %.2f %% by the " \
        "scheduler (target under 1 %%; load average %s)\n",
        what, cpu, wall, 100 * cpu / wall, ms / 10 / wall, load
    }'
}
