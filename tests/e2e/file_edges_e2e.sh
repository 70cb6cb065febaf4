#!/usr/bin/env bash
# The window program where the system misbehaves, each run with the program's own signal
# dispositions: a table that never ends a line (a FIFO fed from /dev/zero under an address-space
# limit, and a 2 GB sparse file) ends in the "Out of memory" box, OK ends with status 0 and the
# peak memory stays small; a FIFO table whose writer stalls is ended by the close button, and a
# FIFO result whose reader never reads by Ctrl+Break (how fast is timed by
# tools/bench/stop_latency_bench); a file-size limit on a line end of the result (which leaves
# no cut result), and a FIFO result whose reader quits, give "Error 75 at line 305" and status 0
# after a key; a FIFO result whose reader starts late receives the whole result.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --expected dot expected.txt table.txt
ORVANE=$E2E_BUILD/orvane/orvane
PEAK_LIMIT_KIB=$((300 * 1024))


# Starts the program (through "$@" when given, e.g. a shell setting a limit before exec) and
# waits for the table prompt.
start_at_prompt() {
  e2e_start "$@"
  e2e_wait_row 10 "^ Enter FFTab's file name"
}

enter_table() {
  e2e_type "$1"
  e2e_key Return
}

# Types the result name and the decimal mark, after the table has been read.
enter_result() {
  e2e_wait_row 6 '^ Enter file name for Output\? *$'
  e2e_type "$1"
  e2e_key Return
  e2e_wait_row 5 '^ Enter # =>\? *$'
  e2e_type 1
  e2e_key Return
}

expect_status_zero() {
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$1: the program ended with status $E2E_STATUS"
}

# The driver is still waiting in its file call: no error message is on the screen.
expect_still_waiting() {
  sleep 1
  e2e_read_screen || e2e_fail "the window could not be read"
  ! grep -q '^Error' "$E2E_SCREEN" || e2e_fail "the wait failed instead: $(grep '^Error' "$E2E_SCREEN")"
}

# Runs a stop ($1: close or break) while the driver waits; fails unless it ends the run (the
# writer or reader at the other end of the FIFO never moves again) with status 0.
stop_ends_the_run() {
  e2e_running || e2e_fail "the program ended before the stop (status $E2E_STATUS)"
  local start=$EPOCHREALTIME
  if [ "$1" = close ]; then e2e_close_window; else e2e_key ctrl+Pause; fi
  e2e_poll e2e_not_running || e2e_fail "the $1 did not end the run within $E2E_TIMEOUT s"
  local ms=$(((${EPOCHREALTIME/./} - ${start/./}) / 1000))
  [ "$E2E_STATUS" = 0 ] || e2e_fail "the $1 ended the run with status $E2E_STATUS"
  echo "  ended about ${ms} ms after the $1 (polled every 0.1 s), status 0"
}

# The generic error message below " Saving and closing ...", then a key ends the run.
expect_error_75() {
  e2e_wait_row 2 '^Error 75 at line 305 *$'
  e2e_key space
  expect_status_zero "$1"
}

peak_kib() { sed -n 's/^peak resident memory: \([0-9]*\) KiB$/\1/p' "$E2E_WORK/program.err"; }

# --- A table that never ends a line: the box, OK, status 0, little memory.
expect_out_of_memory_box() {
  e2e_poll e2e_find_named '^Critical Error #2$' || e2e_fail "no 'Critical Error #2' box appeared"
  grep -q '^\[Critical Error #2\] Out of memory$' "$E2E_WORK/program.err" ||
    e2e_fail "stderr does not name the box"
  xdotool windowfocus --sync "$E2E_FOUND" 2>/dev/null || true
  xdotool key Return
  expect_status_zero "OK in the Out of memory box"
  local peak
  peak=$(peak_kib)
  [ -n "$peak" ] && [ "$peak" -lt "$PEAK_LIMIT_KIB" ] ||
    e2e_fail "peak resident memory ${peak:-unknown} KiB, not under $PEAK_LIMIT_KIB KiB"
  echo "  peak resident memory $peak KiB"
}

mkfifo zeros.fifo
cat /dev/zero >zeros.fifo 2>/dev/null &
FEEDER=$!
start_at_prompt bash -c 'ulimit -v $((3 * 1024 * 1024)); exec /usr/bin/time -f "peak resident memory: %M KiB" "$0"' "$ORVANE"
enter_table zeros.fifo
expect_out_of_memory_box
kill "$FEEDER" 2>/dev/null || true
wait "$FEEDER" 2>/dev/null || true
echo "a FIFO fed from /dev/zero under a 3 GiB address-space limit: Critical Error #2, OK, status 0"

truncate -s 2G sparse.txt
start_at_prompt /usr/bin/time -f "peak resident memory: %M KiB" "$ORVANE"
enter_table sparse.txt
expect_out_of_memory_box
rm sparse.txt
echo "a 2 GB sparse table: Critical Error #2, OK, status 0"

# --- A FIFO table whose writer stalls after 5 lines: the close button ends the wait.
mkfifo stalled.fifo
{
  head -n 5 table.txt
  exec sleep 60
} >stalled.fifo 2>/dev/null &
WRITER=$!
start_at_prompt "$ORVANE"
enter_table stalled.fifo
expect_still_waiting  # for line 6
stop_ends_the_run close
kill "$WRITER" 2>/dev/null || true
wait "$WRITER" 2>/dev/null || true
echo "a FIFO table whose writer stalls: the close button ends the run"

# --- A file-size limit on a line end of the result: 3 KiB is 256 lines of 12 bytes. The sound
# goes nowhere, since its WAV file would meet the limit too.
printf '[general]\ndrivers=null\n' >silent.conf
start_at_prompt env ALSOFT_CONF=silent.conf bash -c 'ulimit -f 3; exec "$0"' "$ORVANE"
enter_table table.txt
enter_result limited
expect_error_75 "the file-size limit"
[ -z "$(find . -maxdepth 1 -name '*limited.txt*')" ] || e2e_fail "a cut result or its temporary file stays"
echo "a file-size limit on a line end: Error 75 at line 305, no cut result left, status 0"

# --- FIFO results. The name typed gets ".txt"; the reader's end is open before the program
# opens its own, as a reader started first and blocked in its open is.
mkfifo quits.txt
head -c 100 <quits.txt >quits.got 2>/dev/null &
READER=$!
start_at_prompt "$ORVANE"
enter_table table.txt
enter_result quits
expect_error_75 "a reader that quits"
wait "$READER" || true
[ "$(stat -c %s quits.got)" = 100 ] || e2e_fail "the reader got $(stat -c %s quits.got) bytes"
echo "a FIFO result whose reader quits after 100 bytes: Error 75 at line 305, status 0"

mkfifo late.txt
(
  sleep 2
  cat >late.got
) <late.txt >/dev/null 2>&1 &
READER=$!
start_at_prompt "$ORVANE"
enter_table table.txt
enter_result late
expect_status_zero "a reader that starts late"
wait "$READER"
cmp -s late.got expected.txt || e2e_fail "the late reader did not receive the whole result"
echo "a FIFO result whose reader starts 2 s late receives the whole result, status 0"

mkfifo idle.txt
sleep 60 <idle.txt >/dev/null 2>&1 &
READER=$!
start_at_prompt "$ORVANE"
enter_table table.txt
enter_result idle
expect_still_waiting  # for room in the full FIFO
stop_ends_the_run break
kill "$READER" 2>/dev/null || true
wait "$READER" 2>/dev/null || true
echo "a FIFO result nobody reads: Ctrl+Break ends the run"
