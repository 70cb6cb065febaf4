#!/usr/bin/env bash
# The console and the unhandled-error dialog under openbox, a stacking window manager, with the
# demo program (ORVANE_DEMO=raise15key: the e key raises ErrorNumber 15 with no trap armed):
# - what both windows tell the manager, read back with xprop (one table; the console's icon
#   only by its largest size);
# - the console keeps 640 x 400: a maximize request is refused, and one the manager applies
#   anyway is undone;
# - the dialog stays on top of the console, full screen or not, after the console is activated
#   and clicked: its text is read from the screen itself, not from the dialog's own picture;
# - Alt+Enter does not answer the dialog; the console comes back from full screen where it was,
#   with its size fixed again; the dialog is centred over the console.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
# Openbox's own defaults: no settings of the machine's user.
e2e_start_wm env XDG_CONFIG_HOME="$E2E_WORK" XDG_CACHE_HOME="$E2E_WORK" openbox --sm-disable

# The visible window of class "orvane" whose name matches the pattern.
E2E_FOUND=
find_window() {
  local window
  for window in $(xdotool search --onlyvisible --classname '^orvane$' 2>/dev/null); do
    if xdotool getwindowname "$window" | grep -Eq -- "$1"; then
      E2E_FOUND=$window
      return 0
    fi
  done
  return 1
}

hex() { printf '0x%x' "$1"; }

# Every line of the table must be in the property's xprop output: window, property, text.
# The value is read whole before it is searched: grep -q leaves at the first match, and xprop,
# still writing a long value (the icons), would die of SIGPIPE and fail the pipeline.
check_properties() {
  local window property expected value
  while IFS='|' read -r window property expected; do
    [ -n "$window" ] || continue
    value=$(xprop -id "${!window}" "$property")
    grep -qF -- "$expected" <<<"$value" || e2e_fail "$window $property lacks '$expected': $value"
  done
}

geometry_is() { [ "$(e2e_geometry "$1")" = "$2" ]; }

# The dialog's text as the screen shows it at the dialog's place: the dialog is on top there.
dialog_on_top() {
  local x y width height
  read -r x y width height < <(e2e_geometry "$dialog")
  e2e_read_screen_cells $((x + 8)) $((y + 16)) 30x3 || return 1
  e2e_grid_shows_dialog "$E2E_WORK/cells.txt" 3
}

expect_dialog_on_top() {
  e2e_poll dialog_on_top || {
    cat "$E2E_WORK/cells.txt" >&2 || true
    e2e_fail "the dialog is not on top of the console $1"
  }
}

# Asks the manager to activate a window and waits until it is the active one (keys go there).
activate() {
  wmctrl -i -a "$1"
  e2e_poll is_active "$1" || e2e_fail "window $1 could not be activated"
}
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -q "# $(hex "$1")\$"; }

# The manager handles its requests and events in order: once it has answered a later request
# (the "above" state added to the console, then taken away again), it has handled everything
# sent before, and what it did is on the server.
wm_sync() {
  wmctrl -i -r "$console" -b add,above
  e2e_poll console_state_has ABOVE || e2e_fail "the manager did not answer the sync request"
  wmctrl -i -r "$console" -b remove,above
  e2e_poll console_state_lacks ABOVE || e2e_fail "the manager did not answer the sync request"
}
console_state_has() { xprop -id "$console" _NET_WM_STATE | grep -q "_NET_WM_STATE_$1"; }
console_state_lacks() { ! console_state_has "$1"; }

# The console is activated through the manager and clicked near its top left corner, where the
# dialog is not; the screen is read once the manager has handled both.
activate_and_click_console() {
  wmctrl -i -a "$console"
  local x y width height
  read -r x y width height < <(e2e_geometry "$console")
  xdotool mousemove --sync $((x + 20)) $((y + 20)) click 1
  wm_sync
}

open_dialog() {
  activate "$console"
  xdotool key e
  e2e_poll find_window '^Unhandled Error #15$' || e2e_fail "the dialog did not appear"
  dialog=$E2E_FOUND
}

answer_dialog() {
  activate "$dialog"
  xdotool key "$1"
  e2e_poll not_viewable "$dialog" || e2e_fail "the dialog stayed after '$1'"
}
not_viewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

step_display_mode() {
  activate "$console"
  xdotool key alt+Return
}

# Started here, not with e2e_start: the manager places the window, the scenario moves nothing.
ORVANE_DEMO=raise15key "$E2E_BUILD/tools/console_demo" >"$E2E_WORK/program.out" \
  2>"$E2E_WORK/program.err" &
E2E_PID=$!
e2e_poll find_window '^Orvane console demo$' || e2e_fail "no console window of class orvane"
console=$E2E_FOUND
E2E_WINDOW=$console
e2e_wait_row 23 '^ Filler line 17 *$'
size_is() { [ "$(e2e_geometry "$1" | cut -d' ' -f3-)" = "$2" ]; }
size_is "$console" "640 400" || e2e_fail "the console is placed at $(e2e_geometry "$console")"

# A maximize request: refused, the size is fixed.
wmctrl -i -r "$console" -b add,maximized_vert,maximized_horz
wm_sync
size_is "$console" "640 400" || e2e_fail "a maximize request made it $(e2e_geometry "$console")"
# A manager that maximizes anyway (the size hints taken away so that openbox does): the console
# drops the maximized state and is 640 x 400 again.
# The spy can only watch a property whose name the server knows when it starts.
xprop -id "$console" -f _ORVANE_SPY_SYNC 8s -set _ORVANE_SPY_SYNC start
xprop -spy -id "$console" _NET_WM_STATE _ORVANE_SPY_SYNC >"$E2E_WORK/states.txt" 2>&1 &
spy=$!
# Started late on a busy machine, the spy would miss a maximize that is applied and undone before
# it watches. It prints both properties as it finds them, then asks to watch: it watches once it
# has printed a change of the property of our own, a second line for it.
spy_ready() {
  xprop -id "$console" -f _ORVANE_SPY_SYNC 8s -set _ORVANE_SPY_SYNC ready
  [ "$(grep -c '^_ORVANE_SPY_SYNC' "$E2E_WORK/states.txt")" -ge 2 ]
}
e2e_poll spy_ready || e2e_fail "xprop -spy did not watch: $(cat "$E2E_WORK/states.txt")"
xprop -id "$console" -remove WM_NORMAL_HINTS
wmctrl -i -r "$console" -b add,maximized_vert,maximized_horz
maximize_undone() {
  grep -q MAXIMIZED "$E2E_WORK/states.txt" && size_is "$console" "640 400" &&
    ! xprop -id "$console" _NET_WM_STATE | grep -q MAXIMIZED
}
e2e_poll maximize_undone ||
  e2e_fail "no maximize undone: states $(tr '\n' ' ' <"$E2E_WORK/states.txt"), $(e2e_geometry "$console")"
kill "$spy"
echo "a maximize request is refused; a maximize applied anyway is undone"

# Full screen, then the dialog.
read -r windowed_x windowed_y _ < <(e2e_geometry "$console")
step_display_mode
e2e_poll geometry_is "$console" "0 0 1024 768" ||
  e2e_fail "Alt+Enter left the console at $(e2e_geometry "$console")"
xprop -id "$console" WM_NORMAL_HINTS | grep -q 'minimum size' &&
  e2e_fail "the size stays fixed in full screen: $(xprop -id "$console" WM_NORMAL_HINTS)"
open_dialog
read -r _ _ dialog_width dialog_height < <(e2e_geometry "$dialog")
pid=$E2E_PID
check_properties <<TABLE
console|WM_CLASS|"orvane", "Orvane"
console|_NET_WM_PID|= $pid
console|_NET_WM_ICON|Icon (48 x 48)
dialog|WM_CLASS|"orvane", "Orvane"
dialog|_NET_WM_PID|= $pid
dialog|WM_TRANSIENT_FOR|window id # $(hex "$console")
dialog|_NET_WM_WINDOW_TYPE|= _NET_WM_WINDOW_TYPE_DIALOG
dialog|_NET_WM_STATE|_NET_WM_STATE_MODAL
dialog|_NET_WM_STATE|_NET_WM_STATE_ABOVE
dialog|WM_NORMAL_HINTS|minimum size: $dialog_width by $dialog_height
dialog|WM_NORMAL_HINTS|maximum size: $dialog_width by $dialog_height
TABLE
expect_dialog_on_top "in full screen"
activate_and_click_console
expect_dialog_on_top "in full screen after the console was activated and clicked"
echo "the dialog stays on top of the full-screen console"

# Alt+Enter in the dialog answers nothing; Return answers Yes.
activate "$dialog"
xdotool key alt+Return
sleep 0.5
not_viewable "$dialog" && e2e_fail "Alt+Enter answered the dialog"
answer_dialog Return
e2e_running || e2e_fail "the run ended after Yes (status $E2E_STATUS)"

# Back to the window: where it was, with its size fixed again.
for _ in 1 2 3 4; do step_display_mode; done
e2e_poll geometry_is "$console" "$windowed_x $windowed_y 640 400" ||
  e2e_fail "back from full screen at $(e2e_geometry "$console"), was at $windowed_x $windowed_y"
check_properties <<TABLE
console|WM_NORMAL_HINTS|minimum size: 640 by 400
console|WM_NORMAL_HINTS|maximum size: 640 by 400
TABLE
xprop -id "$console" WM_NORMAL_HINTS | grep -q location &&
  e2e_fail "the console asks for a position: $(xprop -id "$console" WM_NORMAL_HINTS)"
echo "back from full screen the console is where it was, its size fixed again"

# In the window mode: centred over the console, on top after the console is activated and
# clicked.
open_dialog
read -r cx cy cw ch < <(e2e_geometry "$console")
read -r dx dy dw dh < <(e2e_geometry "$dialog")
off_x=$(((dx + dw / 2) - (cx + cw / 2)))
off_y=$(((dy + dh / 2) - (cy + ch / 2)))
[ "${off_x#-}" -le 2 ] && [ "${off_y#-}" -le 2 ] ||
  e2e_fail "the dialog's centre is ($off_x, $off_y) from the console's"
expect_dialog_on_top "in the window mode"
activate_and_click_console
expect_dialog_on_top "after the console was activated and clicked"
e2e_poll is_active "$dialog" || e2e_fail "the console kept the focus from the dialog after a click"
echo "the dialog is centred over the console, stays on top of it and gets the focus back"
answer_dialog n
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "No ended the run with status $E2E_STATUS"
echo "No ends the run with status 0"
