#!/usr/bin/env bash
# The window program ended from outside while its result is open for writing, by any signal
# whose default action ends a process (SIGQUIT is Ctrl+\ in the terminal that started it):
# - at the decimal-mark menu, where the temporary file is made and, for a new name, the empty
#   file that holds the name: the older result stays as it was, a new name is not left behind,
#   no temporary file stays, and the program ends by that signal (status 128 + its number);
# - during the write itself, the program stopped (SIGSTOP) once its temporary file holds bytes,
#   sent the signal, then let go: the same. A run that has ended before it could be stopped has
#   written its whole result, which is checked instead.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --expected dot expected.txt table.txt
ORVANE=$E2E_BUILD/orvane/orvane
OLD='an older result'
# SIGQUIT's default action dumps core as well: none is wanted in the work folder.
ulimit -c 0

enter() {
  e2e_type "$1"
  e2e_key Return
}
# A program started in the background by a shell without job control begins with SIGINT and
# SIGQUIT ignored, and keeps them so (as under nohup): it is started as from a terminal instead.
at_menu() {
  e2e_start env --default-signal=INT,QUIT "$ORVANE"
  e2e_wait_row 10 "^ Enter FFTab's file name"
  enter table.txt
  e2e_wait_row 6 '^ Enter file name for Output\? *$'
  enter out
  e2e_wait_row 5 '^ Enter # =>\? *$'
}
temporary_file() { find . -maxdepth 1 -name '.out.txt.*' | head -n 1; }
expect_ended_by() {
  local signal=$1 what=$2 number
  number=$(kill -l "$signal")
  e2e_wait_exit
  [ "$E2E_STATUS" = $((128 + number)) ] ||
    e2e_fail "$what: status $E2E_STATUS, not $((128 + number)) (SIG$signal)"
  [ -z "$(temporary_file)" ] || e2e_fail "$what: a temporary file stays: $(temporary_file)"
}
expect_older_result() {
  [ "$(cat out.txt)" = "$OLD"$'\r' ] ||
    e2e_fail "$1: out.txt is not the older result ($(stat -c %s out.txt) bytes)"
}

# --- At the menu, with an older result and with a new name.
for signal in QUIT USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT; do
  printf '%s\r\n' "$OLD" >out.txt
  at_menu
  [ -n "$(temporary_file)" ] || e2e_fail "SIG$signal: no temporary file at the menu"
  kill -s "$signal" "$E2E_PID"
  expect_ended_by "$signal" "SIG$signal at the menu"
  expect_older_result "SIG$signal at the menu"
  echo "  SIG$signal at the menu: the older result kept, no temporary file, status $E2E_STATUS"
done
for signal in QUIT USR1; do
  rm -f out.txt
  at_menu
  [ -e out.txt ] || e2e_fail "SIG$signal: the new name is not held at the menu"
  kill -s "$signal" "$E2E_PID"
  expect_ended_by "$signal" "SIG$signal at the menu, new name"
  [ ! -e out.txt ] || e2e_fail "SIG$signal at the menu: the new name's empty file stays"
  echo "  SIG$signal at the menu, new name: no file left, status $E2E_STATUS"
done

# --- During the write.
holds_bytes() {
  local file size
  file=$(temporary_file)
  [ -n "$file" ] && size=$(stat -c %s "$file" 2>/dev/null) && [ "$size" -gt 0 ]
}
for signal in QUIT USR1; do
  printf '%s\r\n' "$OLD" >out.txt
  at_menu
  enter 1
  stopped=no
  # The wait ends once the temporary file holds bytes or the run has ended.
  e2e_poll eval 'holds_bytes || ! e2e_running' || e2e_fail "SIG$signal: the write never began"
  if e2e_running && kill -s STOP "$E2E_PID" 2>/dev/null; then
    if [ -n "$(temporary_file)" ]; then
      stopped=yes
      held=$(stat -c %s "$(temporary_file)")
      kill -s "$signal" "$E2E_PID"
    fi
    kill -s CONT "$E2E_PID"
  fi
  if [ $stopped = yes ]; then
    expect_ended_by "$signal" "SIG$signal during the write"
    expect_older_result "SIG$signal during the write"
    echo "  SIG$signal with $held bytes written: the older result kept, no temporary file," \
      "status $E2E_STATUS"
  else
    e2e_wait_exit
    [ "$E2E_STATUS" = 0 ] || e2e_fail "a run that was not stopped ended with $E2E_STATUS"
    cmp -s out.txt expected.txt || e2e_fail "a run that was not stopped left no whole result"
    echo "  SIG$signal: the run ended before it could be stopped, with its whole result"
  fi
done
