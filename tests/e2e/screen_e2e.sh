#!/usr/bin/env bash
# The console window shows the text screen exactly: the demo program's scripted screen (coloured
# lines, a wrapped line, one scroll, row 25 untouched) is read back from the window cell by cell
# with its colours; the title set before the window existed is the window's title; a window
# dragged to another size snaps back to 640 x 400 and still shows the whole screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
e2e_start "$E2E_BUILD/tools/console_demo"

long=" This line is longer than 80 characters, so it wraps onto the next row:"
digit=0
while [ ${#long} -lt 100 ]; do
  long+=$digit
  digit=$(((digit + 1) % 10))
done
expected_text=(
  " Orvane console demo"
  " Light grey: the normal text"
  " Light blue: the closing line of a notice"
  " Light red: an error message"
  "${long:0:80}"
  "${long:80}"
)
expected_colour=(e 7 9 c 7 7)
for n in $(seq 1 17); do
  expected_text+=(" Filler line $n")
  expected_colour+=(7)
done
expected_text+=("" "")
expected_colour+=(7 7)

# Compares the last screen read with the expected rows and colours; with "report", the first
# difference ends the scenario.
check_screen() {
  local row text
  for row in $(seq 1 25); do
    text=$(printf '%-80s' "${expected_text[row - 1]}")
    if [ "$(e2e_row "$row")" != "$text" ]; then
      [ "${1:-}" != report ] || e2e_fail "row $row reads '$(e2e_row "$row")', expected '$text'"
      return 1
    fi
    if [ "$(e2e_attr_row "$row")" != "$(e2e_attributes_for "$text" "${expected_colour[row - 1]}")" ]; then
      [ "${1:-}" != report ] || e2e_fail "row $row has the colours $(e2e_attr_row "$row")"
      return 1
    fi
  done
}
# A dump taken while the window is being uncovered after its move may still miss cells, so the
# screen is read again until it matches or the wait runs out.
screen_matches() { e2e_read_screen && check_screen; }

e2e_wait_row 23 '^ Filler line 17 *$'
[ "$("$E2E_READER" --size "$E2E_WORK/window.xwd")" = 640x400 ] ||
  e2e_fail "the window dump is $("$E2E_READER" --size "$E2E_WORK/window.xwd"), not 640x400"
e2e_poll screen_matches || check_screen report
echo "the screen reads back exactly, with its colours"

title=$(e2e_title)
[ "$title" = "Orvane console demo" ] || e2e_fail "the title is '$title'"
echo "the title is '$title'"

[ "$(e2e_size)" = 640x400 ] || e2e_fail "the window starts at $(e2e_size)"
# The snap-back may come before xdotool sees the new size, so its wait is cut short.
timeout 3 xdotool windowsize --sync "$E2E_WINDOW" 800 600 2>/dev/null || true
stays_640x400() {
  local i
  for i in 1 2 3 4 5; do
    [ "$(e2e_size)" = 640x400 ] || return 1
    sleep 0.1
  done
}
e2e_poll stays_640x400 || e2e_fail "after a resize to 800 x 600 the window is $(e2e_size)"
e2e_poll screen_matches || check_screen report
[ "$("$E2E_READER" --size "$E2E_WORK/window.xwd")" = 640x400 ] ||
  e2e_fail "after the resize the dump is $("$E2E_READER" --size "$E2E_WORK/window.xwd")"
echo "a resize to 800 x 600 snaps back to 640 x 400 with the screen intact"

e2e_running || e2e_fail "the demo ended with status $E2E_STATUS"
