#!/usr/bin/env bash
# The program with a desktop sound server: a private PulseAudio with a null sink that suspends
# after 1 s without a playing stream. The window program waits at the input prompt after one
# notice; over CPU_SECONDS (default 20) the CPU of each of its threads and of the server is
# printed, then the sink's state. Then beep_probe beeps twice, right after each other and with a
# 2 s rest between, into a sink that never suspends, and the tones' distance in the recording is
# compared with their Beeps': the difference between the two runs is what waking the rested
# output adds to a tone's start.
#
#   tools/bench/sound_server_cpu.sh [BUILD_DIR]   (default: $ORVANE_BUILD, else build/default)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export ORVANE_BUILD=${1:-${ORVANE_BUILD:-$source_dir/build/default}}
export ORVANE_SOURCE=$source_dir
source "$source_dir/tests/e2e/lib.sh"
source "$source_dir/tests/e2e/pulse_lib.sh"
source "$source_dir/tools/bench/cpu_usage.sh"

e2e_init
e2e_start_xvfb
pulse_init
pulse_start
e2e_start "$E2E_BUILD/orvane/orvane"
e2e_wait_row 10 "^ Enter FFTab's file name"
e2e_key Return
e2e_wait_row 14 '^ Press any key to continue! *$'
e2e_key space
e2e_wait_row 1 "^ Enter FFTab's file name"
# The output rests a second after the tone; OpenAL Soft's mixer threads end then.
sleep 2

server_start=$(cpu_ticks "/proc/$PULSE_PID")
cpu_measure "input prompt with PulseAudio"
server_ticks=$(($(cpu_ticks "/proc/$PULSE_PID") - server_start))
awk -v ticks="$server_ticks" -v hz="$(getconf CLK_TCK)" -v s="$CPU_SECONDS" 'BEGIN {
  printf "the sound server meanwhile: %.2f s of CPU, %.2f %% of one core\n", ticks / hz, 100 * ticks / hz / s }'
pactl list short sinks | awk '{ print "the sink is " $NF }'
e2e_close_window
e2e_wait_exit

# A sink that never suspends, kept playing: a recording of its monitor runs with the clock.
# OpenAL Soft's own buffering, as a user has it.
printf '[general]\ndrivers=pulse\n' >"$ALSOFT_CONF"
pulse_kill
pulse_start awake
keeper_start
sleep 1
for rest in 0 2; do
  record_start "$E2E_WORK/probe.raw"
  sleep 0.5
  "$E2E_BUILD/tools/beep_probe" "$rest" >"$E2E_WORK/probe.txt"
  sleep 1
  record_stop
  "$E2E_BUILD/tools/wav_analyze" --raw 44100 2 "$E2E_WORK/probe.raw" >>"$E2E_WORK/probe.txt"
  awk -v rest="$rest" '$1 == "beep" { beep[$2] = $4 } $1 == "tone" { tone[$2] = $4 } END {
    printf "rest %s s: the second tone follows the first %.3f s later, its Beep %.3f s later: " \
      "%+.0f ms\n", rest, tone[2] - tone[1], beep[2] - beep[1], 1000 * (tone[2] - tone[1] - beep[2] + beep[1]) }' \
    "$E2E_WORK/probe.txt"
done
