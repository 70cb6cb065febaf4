#!/usr/bin/env bash
# An ErrorNumber raised while no error trap is armed, with the demo program (ORVANE_DEMO=raise15
# raises 15 and runs the step check of statement 345): the unhandled-error dialog is a window of
# its own titled "Unhandled Error #15" whose text, read back from the window's picture, gives the
# line, "Unprintable error" (15 has no message) and "Continue?" above the Yes and No buttons.
# Yes (the y key, and Return, the first button) goes on with the next step; No (the n key) ends
# the run with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb

# Starts the demo and makes E2E_WINDOW its console window; DIALOG becomes the dialog's window,
# moved beside the console so that both are wholly on screen.
start_demo_with_dialog() {
  e2e_start env ORVANE_DEMO=raise15 "$E2E_BUILD/tools/console_demo"
  e2e_poll e2e_find_named '^Orvane console demo$' || e2e_fail "no console window"
  E2E_WINDOW=$E2E_FOUND
  xdotool windowmove --sync "$E2E_WINDOW" 32 32 >/dev/null 2>&1 || true
  e2e_poll e2e_window_at 32 32 || e2e_fail "the console window could not be moved on screen"
  e2e_poll e2e_find_named '^Unhandled Error' || e2e_fail "the unhandled-error dialog did not appear"
  DIALOG=$E2E_FOUND
  xdotool windowmove --sync "$DIALOG" 700 32 >/dev/null 2>&1 || true
}

# The dialog's text grid (30 x 5 cells from pixel (8, 16)) into $E2E_WORK/dialog.txt.
read_dialog() {
  xwd -silent -id "$DIALOG" -out "$E2E_WORK/dialog.xwd" 2>"$E2E_WORK/xwd.err" || return 1
  "$E2E_READER" --at 8,16 --cells 30x5 "$E2E_WORK/dialog.xwd" >"$E2E_WORK/dialog.txt" \
    2>"$E2E_WORK/reader.err" || return 1
  e2e_grid_shows_dialog "$E2E_WORK/dialog.txt" 5
}

expect_exit_zero() {
  e2e_wait_exit >/dev/null
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$1: the program ended with status $E2E_STATUS"
}

answer_dialog() {
  xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  xdotool key "$1"
}

dialog_gone() { ! xwininfo -id "$DIALOG" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Yes: the title and the text, then the demo goes on with the step after the failing one.
for yes_key in y Return; do
  start_demo_with_dialog
  [ "$(xdotool getwindowname "$DIALOG")" = "Unhandled Error #15" ] ||
    e2e_fail "the dialog is titled '$(xdotool getwindowname "$DIALOG")'"
  if ! e2e_poll read_dialog; then
    echo "--- dialog read back:" >&2
    cat "$E2E_WORK/dialog.txt" "$E2E_WORK/reader.err" >&2 || true
    e2e_fail "the dialog's text is not the expected one"
  fi
  # The driver waits in the dialog: nothing after the failing step has run yet.
  e2e_read_screen || e2e_fail "the console window could not be read"
  [ "$(e2e_row 23)" = "$(printf '%-80s' ' Filler line 17')" ] ||
    e2e_fail "the demo went on before the dialog was answered; row 23 reads '$(e2e_row 23)'"
  answer_dialog "$yes_key"
  e2e_wait_row 23 '^ Went on after the error *$'
  e2e_poll dialog_gone || e2e_fail "the dialog stayed after Yes"
  e2e_running || e2e_fail "the run ended after Yes (status $E2E_STATUS)"
  e2e_key ctrl+Pause
  expect_exit_zero "Ctrl+Break after Yes"
  echo "'$yes_key' answers Yes: the dialog titled 'Unhandled Error #15' closes and the run goes on"
done

# No: the run ends with status 0 (the demo itself would take keys forever).
start_demo_with_dialog
e2e_poll read_dialog || e2e_fail "the dialog's text is not the expected one"
answer_dialog n
expect_exit_zero "No"
echo "'n' answers No: the run ends with status 0"
