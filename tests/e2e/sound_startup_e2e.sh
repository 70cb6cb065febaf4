#!/usr/bin/env bash
# The window program started without a working sound server (OpenAL Soft's pulse backend):
# absent (no server at all) and frozen (PulseAudio stopped with SIGSTOP, which answers nothing).
# Each time a message box says that no audio output could be opened and how to run without a
# sound card, within 10 s of the start; stderr says why; answering the box ends the run with
# status 111. A device that opens but takes no context (its context creation made to fail by a
# preloaded shim) gives the same with its own reason and status 222.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_lib.sh"

e2e_init
e2e_start_xvfb
pulse_init

BOX=
find_box() {
  e2e_running || e2e_fail "the program ended with status $E2E_STATUS before its box appeared"
  BOX=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n 1) || true
  [ -n "$BOX" ]
}
box_line_is() {
  local x y width height
  read -r x y width height < <(e2e_geometry "$BOX")
  e2e_read_screen_cells $((x + 8)) $((y + 16 * $1)) "${#2}x1" &&
    [ "$(head -n 1 "$E2E_WORK/cells.txt")" = "$2" ]
}

# WHAT names the case, REASON the line expected on stderr, FIRST the box's first line, STATUS the
# run's; the rest, when given, is a command the program is started through (env ...).
expect_box_and_status() {
  local what=$1 reason=$2 first=$3 status=$4 start elapsed
  shift 4
  start=$(date +%s%N)
  "$@" "$E2E_BUILD/orvane/orvane" >"$E2E_WORK/program.out" 2>"$E2E_WORK/program.err" &
  E2E_PID=$!
  E2E_STATUS=
  e2e_poll find_box || e2e_fail "$what: no message box appeared"
  elapsed=$((($(date +%s%N) - start) / 1000000))
  echo "$what: the box appeared $elapsed ms after the start"
  [ "$elapsed" -le 10000 ] || e2e_fail "$what: the box took $elapsed ms to appear"
  e2e_poll box_line_is 1 "$first" ||
    e2e_fail "$what: the box's first line reads '$(head -n 1 "$E2E_WORK/cells.txt")'"
  e2e_poll box_line_is 4 'On a machine without a sound card, let OpenAL Soft use its null output:' ||
    e2e_fail "$what: the box's fourth line reads '$(head -n 1 "$E2E_WORK/cells.txt")'"
  grep -qx "orvane: $reason" "$E2E_WORK/program.err" ||
    e2e_fail "$what: stderr lacks the reason: $(cat "$E2E_WORK/program.err")"
  xdotool windowfocus --sync "$BOX" 2>/dev/null || true
  xdotool key Return
  e2e_wait_exit
  [ "$E2E_STATUS" = "$status" ] ||
    e2e_fail "$what: the run ended with status $E2E_STATUS, not $status"
  echo "$what: the box, the reason on stderr, status $status"
}

no_device='No audio output device could be opened (or none answered).'
expect_box_and_status "no sound server" "no audio output device could be opened" "$no_device" 111

pulse_start
kill -STOP "$PULSE_PID"
expect_box_and_status "a frozen sound server" "no audio output device answered within 4 seconds" \
  "$no_device" 111
kill -CONT "$PULSE_PID"

printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$E2E_WORK/sound.wav" >"$E2E_WORK/wave.conf"
expect_box_and_status "a device that takes no context" \
  "no audio context could be created on the audio device" \
  "No audio context could be created on the audio device." 222 \
  env LD_PRELOAD="$E2E_BUILD/tools/libno_audio_context.so" ALSOFT_CONF="$E2E_WORK/wave.conf"
