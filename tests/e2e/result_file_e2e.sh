#!/usr/bin/env bash
# The window program's result on disk, with the program's own signal dispositions:
# - two instances asking for one result name, in both orders: the one that asked first writes
#   the whole result, the other gets the file-in-use notice, keeps its dialogue and writes its
#   own whole result once the first has ended;
# - the close button and SIGTERM at stepped moments of the write (before it, once its temporary
#   file holds 0, 100 KB and 400 KB): the result is the older result or the whole new one, never
#   a part, and no temporary file stays;
# - a result name of 252 characters (256 bytes with ".txt") gives the name-too-long notice.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --expected dot expected_a.txt table_a.txt
"$E2E_BUILD/tools/make_table" --layout 4nec2 --mark comma --expected comma expected_b.txt \
  table_b.txt
ORVANE=$E2E_BUILD/orvane/orvane
OLD='an older result'

# Two instances run at once: each one's process and window are kept here, and `use` makes one
# of them the one lib.sh's steps act on. Its window is raised, so that reading it reads it.
declare -A PIDS WINDOWS
declare -A MARK=([a]=1 [b]=2)  # the choice that gives each instance's expected result
use() {
  E2E_PID=${PIDS[$1]}
  E2E_WINDOW=${WINDOWS[$1]}
  E2E_STATUS=
  xdotool windowraise "$E2E_WINDOW" 2>/dev/null || true
}
# Its window is found by its process: while the other instance's window is up, lib.sh's
# fallback to the one visible window would find that one.
start_instance() {
  "$ORVANE" >"$E2E_WORK/program.out" 2>"$E2E_WORK/program.err" &
  E2E_PID=$!
  E2E_STATUS=
  e2e_poll window_of_pid || e2e_fail "no window appeared for instance $1"
  PIDS[$1]=$E2E_PID
  WINDOWS[$1]=$E2E_WINDOW
  use "$1"
  xdotool windowmove --sync "$E2E_WINDOW" 32 32 >/dev/null 2>&1 || true
  e2e_wait_row 10 "^ Enter FFTab's file name"
}
window_of_pid() {
  e2e_running || e2e_fail "the program ended with status $E2E_STATUS before its window appeared"
  E2E_WINDOW=$(xdotool search --pid "$E2E_PID" 2>/dev/null | head -n 1) || true
  [ -n "$E2E_WINDOW" ]
}
# lib.sh ends the instance in use; the other one is ended here.
trap 'status=$?; for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  (exit $status); e2e_cleanup' EXIT

# Types the table's name and waits for the output dialogue.
enter_table() {
  e2e_type "$1"
  e2e_key Return
  e2e_wait_row 6 '^ Enter file name for Output\? *$'
}
enter_name() {
  e2e_type "$1"
  e2e_key Return
}
expect_menu() { e2e_wait_row 5 '^ Enter # =>\? *$'; }
choose() {
  e2e_type "$1"
  e2e_key Return
}
expect_status() {
  e2e_wait_exit
  [ "$E2E_STATUS" = "$1" ] || e2e_fail "$2: the program ended with status $E2E_STATUS, not $1"
}
no_temporary_file() {
  local left
  left=$(find . -maxdepth 1 -name '.out.txt.*' | head -n 1)
  [ -z "$left" ] || e2e_fail "$1: a temporary file stays: $left"
}

# --- Two instances, one result name. The first to ask holds it until it ends.
two_instances() {
  local first=$1 second=$2
  rm -f out.txt
  start_instance "$first"
  enter_table "table_$first.txt"
  start_instance "$second"
  enter_table "table_$second.txt"

  use "$first"
  enter_name out
  expect_menu
  use "$second"
  enter_name out
  e2e_wait_row 8 '^ A file with the same name is already opened in another application! *$'
  [ "$(e2e_attr_row 8)" = "$(e2e_attributes_for "$(e2e_row 8)" c)" ] ||
    e2e_fail "the notice is not light red: $(e2e_attr_row 8)"
  e2e_wait_row 10 '^ Press any key to continue! *$'

  use "$first"
  choose "${MARK[$first]}"
  expect_status 0 "instance $first"
  cmp -s out.txt "expected_$first.txt" || e2e_fail "instance $first did not write its whole result"

  use "$second"
  e2e_key space
  e2e_wait_row 6 '^ Enter file name for Output\? *$'
  enter_name out
  expect_menu
  choose "${MARK[$second]}"
  expect_status 0 "instance $second"
  cmp -s out.txt "expected_$second.txt" ||
    e2e_fail "instance $second did not write its whole result after the first had ended"
  no_temporary_file "two instances"
  echo "instance $first asked first and wrote out.txt whole; instance $second got the" \
    "file-in-use notice, kept its dialogue and wrote its own whole result after"
}
two_instances a b
two_instances b a

# --- Stops during the write. The older result is in place before each run.
temporary_size() {
  local file
  file=$(find . -maxdepth 1 -name '.out.txt.*' | head -n 1)
  [ -n "$file" ] && stat -c %s "$file" 2>/dev/null
}
written_at_least() {
  local size
  size=$(temporary_size) || { ! e2e_running; return; }
  [ "$size" -ge "$1" ] || ! e2e_running
}

# $1: close or term; $2: the bytes of the temporary file to wait for, or "before".
stop_while_writing() {
  local how=$1 at=$2 expected_status=0
  [ "$how" = term ] && expected_status=143
  printf '%s\r\n' "$OLD" >out.txt
  e2e_start "$ORVANE"
  e2e_wait_row 10 "^ Enter FFTab's file name"
  enter_table table_a.txt
  enter_name out
  expect_menu
  [ "$(cat out.txt)" = "$OLD"$'\r' ] || e2e_fail "the older result changed at the menu"
  choose 1
  if [ "$at" != before ]; then
    e2e_poll written_at_least "$at" || e2e_fail "the temporary file never held $at bytes"
  fi
  local finished=no
  # The run may end by itself between the look and the stop; the stop then finds no window or
  # process, and the whole result is expected.
  if e2e_running; then
    if [ "$how" = close ]; then
      e2e_close_window 2>/dev/null || true
    else
      kill -TERM "$E2E_PID" 2>/dev/null || true
    fi
  else
    finished=yes
  fi
  e2e_wait_exit
  if cmp -s out.txt expected_a.txt; then
    # A signal may still meet a run whose result is already in place, in the last moments before
    # it ends: the signal then ends it.
    [ "$E2E_STATUS" = 0 ] || [ "$E2E_STATUS" = "$expected_status" ] ||
      e2e_fail "a run that wrote its result ended with $E2E_STATUS"
    finished=yes
  else
    [ "$(cat out.txt)" = "$OLD"$'\r' ] ||
      e2e_fail "$how at $at: out.txt is neither the older result nor the whole new one" \
        "($(stat -c %s out.txt) bytes)"
    [ "$E2E_STATUS" = "$expected_status" ] ||
      e2e_fail "$how at $at: status $E2E_STATUS, not $expected_status"
  fi
  no_temporary_file "$how at $at"
  echo "  $how at $at: $([ $finished = yes ] && echo 'the whole new result' ||
    echo 'the older result kept'), status $E2E_STATUS, no temporary file"
}
for how in close term; do
  for at in before 0 100000 400000; do stop_while_writing "$how" "$at"; done
done

# --- A name the system refuses as too long.
rm -f out.txt
e2e_start "$ORVANE"
e2e_wait_row 10 "^ Enter FFTab's file name"
enter_table table_a.txt
enter_name "$(printf 'n%.0s' {1..252})"
e2e_wait_row 11 '^ Filename exceeds 222 characters! *$'
e2e_wait_row 13 '^ Press any key to continue! *$'
e2e_key space
e2e_wait_row 6 '^ Enter file name for Output\? *$'
[ -z "$(find . -maxdepth 1 -name 'nnn*')" ] || e2e_fail "a file was made for the long name"
e2e_close_window
expect_status 0 "the close button after the long name"
echo "a result name of 252 characters: the name-too-long notice, then the dialogue again"
