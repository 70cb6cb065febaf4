#!/usr/bin/env bash
# The window thread sleeps until it has something to do, and must still be woken for everything:
# - at the input prompt nobody types and no event comes from X, yet the cursor is seen both on
#   and off (each blink is a new frame the window is woken for), and the text typed then shows;
# - Alt+Enter made while the window waits goes to full screen and, four steps later, back to the
#   640 x 400 window showing the same screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
e2e_start "$E2E_BUILD/orvane/orvane"
e2e_wait_row 10 "^ Enter FFTab's file name"

cursor_seen_on=
cursor_seen_off=
# Reads the cursor until it has been seen on and off, a state at a time.
cursor_blinked() {
  local state
  xwd -silent -id "$E2E_WINDOW" -out "$E2E_WORK/cursor.xwd" 2>/dev/null || return 1
  state=$("$E2E_READER" --cursor "$E2E_WORK/cursor.xwd" | tail -n 1) || return 1
  case $state in
    "cursor none") cursor_seen_off=yes ;;
    cursor\ *) cursor_seen_on=yes ;;
  esac
  [ -n "$cursor_seen_on" ] && [ -n "$cursor_seen_off" ]
}
e2e_poll cursor_blinked ||
  e2e_fail "the waiting window did not show the blink (on: ${cursor_seen_on:-no}, off: ${cursor_seen_off:-no})"
echo "the cursor blinks at the prompt while no event comes from X"

e2e_type 'x.txt'
e2e_wait_row 10 "^ Enter FFTab's file name.*\? x\.txt *$"
echo "typed text shows at once"

e2e_key alt+Return
full_screen() { [ "$(e2e_size)" = 1024x768 ]; }
e2e_poll full_screen || e2e_fail "Alt+Enter left the window at $(e2e_size), not full screen"
e2e_key alt+Return alt+Return alt+Return alt+Return
windowed() { [ "$(e2e_size)" = 640x400 ]; }
e2e_poll windowed || e2e_fail "four more Alt+Enter left the window at $(e2e_size), not 640 x 400"
# Without a window manager the window comes back partly off the screen, where xwd cannot read it.
xdotool windowmove --sync "$E2E_WINDOW" 32 32 >/dev/null 2>&1 || true
e2e_wait_row 10 "^ Enter FFTab's file name.*\? x\.txt *$"
echo "Alt+Enter steps to full screen and back to the window with the screen intact"

e2e_close_window
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the program ended with status $E2E_STATUS after the close button"
echo "waiting_window: 3 passed, 0 failed"
