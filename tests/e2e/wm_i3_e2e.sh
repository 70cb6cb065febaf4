#!/usr/bin/env bash
# The console and the unhandled-error dialog under i3, a tiling window manager, with the demo
# program (ORVANE_DEMO=raise15key: the e key raises ErrorNumber 15 with no trap armed): the
# console floats at 640 x 400 instead of being tiled over the screen, and the dialog floats too
# and shows its text, read back from the screen itself, in the window mode and over the
# full-screen console. A click on the console while the dialog is up gives the focus back to the
# dialog and keeps it in front; the console's close button ends the run with the dialog up.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
# No bar, nothing started with it, its control socket in the work folder.
cat >"$E2E_WORK/i3.conf" <<CONFIG
# i3 config file (v4)
font fixed
ipc-socket $E2E_WORK/i3.sock
CONFIG
e2e_start_wm i3 -c "$E2E_WORK/i3.conf"

ORVANE_DEMO=raise15key "$E2E_BUILD/tools/console_demo" >"$E2E_WORK/program.out" \
  2>"$E2E_WORK/program.err" &
E2E_PID=$!
e2e_poll e2e_find_named '^Orvane console demo$' || e2e_fail "no console window"
console=$E2E_FOUND
E2E_WINDOW=$console
size_is() { [ "$(e2e_geometry "$1" | cut -d' ' -f3-)" = "$2" ]; }
# Tiled, it would fill the screen.
e2e_wait_row 23 '^ Filler line 17 *$' ||
  e2e_fail "the console is at $(e2e_geometry "$console")"
size_is "$console" "640 400" || e2e_fail "the console is at $(e2e_geometry "$console")"
echo "the console floats at 640 x 400"

dialog_drawn() {
  local x y width height
  read -r x y width height < <(e2e_geometry "$dialog")
  e2e_read_screen_cells $((x + 8)) $((y + 16)) 30x5 || return 1
  e2e_grid_shows_dialog "$E2E_WORK/cells.txt" 5
}

# Asks for the dialog with the console focused, checks it is drawn on top, answers Yes.
check_dialog() {
  xdotool windowactivate --sync "$console" 2>/dev/null || true
  xdotool key e
  e2e_poll e2e_find_named '^Unhandled Error #15$' || e2e_fail "the dialog did not appear $1"
  dialog=$E2E_FOUND
  # Floating at its own size (tiled, it would take half the screen).
  size_is "$dialog" "352 112" || e2e_fail "the dialog is at $(e2e_geometry "$dialog") $1"
  e2e_poll dialog_drawn || {
    cat "$E2E_WORK/cells.txt" >&2 || true
    e2e_fail "the dialog is not drawn on top $1; it is at $(e2e_geometry "$dialog")"
  }
  # Clicked where the dialog is not, the console hands the focus back: the dialog is in front and
  # takes the answer.
  local x y width height
  read -r x y width height < <(e2e_geometry "$console")
  xdotool mousemove --sync $((x + 20)) $((y + 20)) click 1
  e2e_poll dialog_focused || e2e_fail "the focus stayed on $(xdotool getwindowfocus) after a click on the console $1"
  e2e_poll dialog_drawn || e2e_fail "the dialog is behind the console after a click on it $1"
  xdotool key y
  e2e_poll not_viewable "$dialog" || e2e_fail "the dialog stayed after Yes $1"
  e2e_running || e2e_fail "the run ended after Yes (status $E2E_STATUS)"
}
dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }
not_viewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

check_dialog "in the window mode"
echo "the dialog is drawn over the console"

xdotool windowactivate --sync "$console" 2>/dev/null || true
xdotool key alt+Return
e2e_poll size_is "$console" "1024 768" ||
  e2e_fail "Alt+Enter left the console at $(e2e_geometry "$console")"
check_dialog "over the full-screen console"
echo "the dialog is drawn over the full-screen console"

xdotool windowactivate --sync "$console" 2>/dev/null || true
xdotool key ctrl+Pause
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "Ctrl+Break ended the run with status $E2E_STATUS"
echo "Ctrl+Break ends the run with status 0"

# The console's close button while the dialog is up ends the run, as at any other moment.
ORVANE_DEMO=raise15key "$E2E_BUILD/tools/console_demo" >"$E2E_WORK/program.out" \
  2>"$E2E_WORK/program.err" &
E2E_PID=$!
E2E_STATUS=
e2e_poll e2e_find_named '^Orvane console demo$' || e2e_fail "no console window the second time"
console=$E2E_FOUND
E2E_WINDOW=$console
e2e_wait_row 23 '^ Filler line 17 *$'
xdotool windowactivate --sync "$console" 2>/dev/null || true
xdotool key e
e2e_poll e2e_find_named '^Unhandled Error #15$' || e2e_fail "the dialog did not appear the second time"
e2e_close_window
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the close button with the dialog up ended the run with status $E2E_STATUS"
echo "the close button ends the run with the dialog up, status 0"
