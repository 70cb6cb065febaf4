#!/usr/bin/env bash
# The window program's beeps through a real sound server: Debian's PulseAudio with a null sink,
# started here in a private runtime folder and reached through OpenAL Soft's pulse backend; the
# sink's monitor is recorded with parec and the tones are found in the recording.
# - A notice beeps; the server is killed; a notice while it is gone still appears (silently); the
#   server is started again and the next two notices beep again.
# - At the prompt the output rests: the sink, which suspends after 1 s without a playing stream,
#   suspends, and the next notice's tone is recorded whole.
# - With the server frozen (SIGSTOP), a notice still appears, and Ctrl+Break and the close button
#   each end the run (about half a second; the frozen server would hold a close 30 s) with
#   status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_lib.sh"

e2e_init
e2e_start_xvfb
pulse_init
analyze=$E2E_BUILD/tools/wav_analyze

# Prints the analysis and checks that the recording holds exactly N whole beeps.
expect_tones() {
  local file=$1 count=$2 what=$3
  "$analyze" --raw 44100 2 "$file" >"$file.txt" || e2e_fail "$what: the recording could not be read"
  sed "s/^/  $what: /" "$file.txt"
  awk -v want="$count" '$1 == "tones" { found = $2 }
    $1 == "tone" && ($6 < 0.196 || $6 > 0.202 || $8 < 782.99 || $8 > 784.99 || $10 < 0.3) {
      printf "tone %s is not a whole beep: %s\n", $2, $0; bad = 1 }
    END { if (found != want) { printf "%s tones, expected %s\n", found, want; bad = 1 }; exit bad }' \
    "$file.txt" || e2e_fail "$what: the recording does not hold $count whole beeps"
}

prompt="^ Enter FFTab's file name"
notice="^ Press any key to continue! *$"

start_program() {
  e2e_start "$E2E_BUILD/orvane/orvane"
  e2e_wait_row 10 "$prompt"
}

# The notice is on row 14 below the banner and on row 5 below a prompt on row 1.
notice_shown() { e2e_read_screen && sed -n '1,25p' "$E2E_SCREEN" | grep -Eq -- "$notice"; }
wait_notice() { e2e_poll notice_shown || e2e_fail "no notice appeared"; }

# An empty name at the prompt: the notice (with its beep), then a key back to the prompt.
notice_and_back() {
  e2e_key Return
  wait_notice
  e2e_key space
  e2e_wait_row 1 "$prompt"
}

# Waits for the end of the run; fails unless it ended with status 0 well before the 30 s a
# close held by the frozen server would take, after the start given (nanoseconds).
expect_quick_end() {
  local what=$1 start=$2 elapsed
  e2e_wait_exit
  elapsed=$((($(date +%s%N) - start) / 1000000))
  echo "$what with the sound server frozen: the run ended $elapsed ms later, status $E2E_STATUS"
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$what ended the run with status $E2E_STATUS"
  # Measured 0.5-0.8 s on a quiet machine; only a hang on the frozen server is judged here.
  [ "$elapsed" -le 15000 ] || e2e_fail "$what took $elapsed ms to end the run"
  # Proof that the shutdown met a close the frozen server held up, rather than none at all.
  grep -q 'the audio output did not close within half a second' "$E2E_WORK/program.err" ||
    e2e_fail "$what: the audio close was not held up; the scenario did not reach the frozen server"
}

# --- The server killed and started again.
pulse_start
keeper_start
start_program
record_start "$E2E_WORK/before.raw"
notice_and_back
record_until_tones 1
record_stop
expect_tones "$E2E_WORK/before.raw" 1 "before the restart"

pulse_kill
notice_and_back
pulse_start
keeper_start
# A server started a moment ago holds a new stream's first second or two back and then plays it
# in a burst: two beeps would come out back to
# back, cut or merged. Give it that time, so the recording shows what the program plays.
sleep 2
record_start "$E2E_WORK/after.raw"
notice_and_back
notice_and_back
record_until_tones 2
record_stop
expect_tones "$E2E_WORK/after.raw" 2 "after the restart"
echo "the beeps come back after the sound server is restarted; the beep while it was gone is not played late"

# --- The output rests at the prompt and the sink suspends; the next tone still plays whole.
kill "$KEEPER_PID"
wait "$KEEPER_PID" 2>/dev/null || true
KEEPER_PID=
sink_suspended() {
  pactl list short sinks >"$E2E_WORK/sinks.txt" &&
    grep -q '^[0-9]*[[:space:]]orvane[[:space:]].*SUSPENDED$' "$E2E_WORK/sinks.txt"
}
e2e_poll sink_suspended || true
sed 's/^/  sink: /' "$E2E_WORK/sinks.txt"
sink_suspended || e2e_fail "the sink does not suspend while the prompt waits"
record_start "$E2E_WORK/rested.raw"
notice_and_back
record_until_tones 1
record_stop
expect_tones "$E2E_WORK/rested.raw" 1 "after a rest"
echo "the sink suspends while the prompt waits, and the next tone is recorded whole"

# --- The server frozen while the output plays: Ctrl+Break.
e2e_key Return
wait_notice
kill -STOP "$PULSE_PID"
e2e_key space
e2e_wait_row 1 "$prompt"
notice_and_back
e2e_key ctrl+Pause
start=$(date +%s%N)
expect_quick_end "Ctrl+Break" "$start"

# --- The same with the close button.
kill -CONT "$PULSE_PID"
start_program
e2e_key Return
wait_notice
kill -STOP "$PULSE_PID"
e2e_key space
e2e_wait_row 1 "$prompt"
notice_and_back
start=$(date +%s%N)
e2e_close_window
expect_quick_end "the close button" "$start"
kill -CONT "$PULSE_PID"
