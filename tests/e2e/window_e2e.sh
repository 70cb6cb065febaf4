#!/usr/bin/env bash
# The ways the window ends a run, and the dialog box, with the demo program:
# - Ctrl+Break ends the run with status 0;
# - the close button (WM_DELETE_WINDOW) ends the run with status 0, also while the driver is
#   held in a dialog box, which is then answered as Escape answers it;
# - the dialog box is a window of its own titled with the caption, answered with a key, the
#   mouse, or its own close button (which answers No and does not end the run);
# - a title set while the window exists becomes the window's title;
# - without a display to open the program ends at once with status 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init

status=0
env -u DISPLAY "$E2E_BUILD/tools/console_demo" >/dev/null 2>"$E2E_WORK/nodisplay.err" || status=$?
[ "$status" = 1 ] || e2e_fail "without a display the status is $status, expected 1"
grep -q 'failed to open display' "$E2E_WORK/nodisplay.err" ||
  e2e_fail "without a display stderr says: $(cat "$E2E_WORK/nodisplay.err")"
echo "without a display the program ends with status 1"

e2e_start_xvfb

# Starts the demo (extra arguments are environment settings) and makes E2E_WINDOW its console
# window, moved wholly on screen.
start_demo() {
  e2e_start env "$@" "$E2E_BUILD/tools/console_demo"
  e2e_poll e2e_find_named '^Orvane console demo' || e2e_fail "no console window"
  E2E_WINDOW=$E2E_FOUND
  xdotool windowmove --sync "$E2E_WINDOW" 32 32 >/dev/null 2>&1 || true
  e2e_poll e2e_window_at 32 32 || e2e_fail "the console window could not be moved on screen"
  e2e_wait_row 23 '^ Filler line 17 *$'
}


viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
gone() { ! viewable "$1"; }

# Finds the dialog box and moves it off the console window, which is read through the screen.
find_dialog() {
  e2e_poll e2e_find_named '^Demo question$' || e2e_fail "the dialog box did not appear"
  dialog=$E2E_FOUND
  xdotool windowmove --sync "$dialog" 700 32 >/dev/null 2>&1 || true
}

# Not in a subshell: only this shell can collect the program's exit status.
expect_exit_zero() {
  e2e_wait_exit >/dev/null
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$1: the program ended with status $E2E_STATUS"
}

# Ctrl+Break.
start_demo
e2e_key ctrl+Pause
expect_exit_zero "Ctrl+Break"
echo "Ctrl+Break ends the run with status 0"

# The close button while the driver waits in a dialog box.
start_demo ORVANE_DEMO=dialog
find_dialog
size=$(xwininfo -id "$dialog" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
# Three text lines; 37 cells wide, so that the title bar has room for "Demo question".
[ "$size" = 296x112 ] || e2e_fail "the dialog is $size, expected 37 x 7 cells of 8 x 16"
e2e_close_window
expect_exit_zero "close button with the dialog up"
echo "the close button ends the run with status 0 while the driver waits in a dialog"

# A click on the dialog's Yes button.
start_demo ORVANE_DEMO=dialog
find_dialog
# Yes is cell columns 1 to 8 of cell row 5: pixels 8 to 71, 80 to 95.
xdotool mousemove --sync --window "$dialog" 40 88 click 1
e2e_wait_row 23 '^ Answer: Yes *$'
e2e_poll gone "$dialog" || e2e_fail "the dialog stayed after its answer"
e2e_key ctrl+Pause
expect_exit_zero "Ctrl+Break after the dialog"
echo "a click on Yes answers Yes and closes the dialog"

# The dialog's own close button answers No and the run goes on.
start_demo ORVANE_DEMO=dialog
find_dialog
"$E2E_BUILD/tools/send_close" "$dialog"
e2e_wait_row 23 '^ Answer: No *$'
sleep 0.5
e2e_running || e2e_fail "closing the dialog ended the run (status $E2E_STATUS)"
e2e_close_window
expect_exit_zero "close button after the dialog"
echo "the dialog's close button answers No without ending the run"

# A title set once the window exists.
start_demo ORVANE_DEMO=retitle
has_new_title() { [ "$(e2e_title)" = "Orvane console demo, retitled" ]; }
e2e_poll has_new_title || e2e_fail "the title stayed '$(e2e_title)'"
e2e_key ctrl+Pause
expect_exit_zero "Ctrl+Break after the new title"
echo "a title set while the window exists is applied"
