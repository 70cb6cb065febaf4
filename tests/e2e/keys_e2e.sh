#!/usr/bin/env bash
# The keyboard as the conversion program's user meets it, typed with xdotool and read back from
# the window:
# - typed text echoes at the input prompt and Backspace takes it back;
# - Pause right after Enter suspends the driver before the notice it was about to show, until a
#   key, which is not queued (the notice then still waits for a key of its own);
# - EndProgram after a table in 2-degree steps: "Press any key to continue" on row 25, the table
#   file already closed, a key pressed before the prompt was up does not end the wait, the next
#   key ends the run with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --step 2 steps2.txt
table=$(realpath steps2.txt)

prompt=" Enter FFTab's file name  _ _ _ .txt? "

row_is() { e2e_read_screen && [ "$(e2e_row "$1")" = "$(printf '%-80s' "$2")" ]; }
wait_row_is() {
  e2e_poll row_is "$1" "$2" || e2e_fail "row $1 never read '$2'; it reads '$(e2e_row "$1")'"
}

# --- Typing and Backspace at the input prompt.
e2e_start "$E2E_BUILD/orvane/orvane"
wait_row_is 10 "$prompt"
e2e_type "abcd"
wait_row_is 10 "${prompt}abcd"
e2e_key BackSpace BackSpace
wait_row_is 10 "${prompt}ab"
echo "typed text echoes at the prompt and two Backspaces leave '${prompt}ab'"

# --- EndProgram: a key pressed right after Enter, while the driver checks the table and beeps,
# is discarded by the prompt; the run waits for the next key.
e2e_key BackSpace BackSpace
wait_row_is 10 "$prompt"
e2e_type "steps2.txt"
e2e_key Return x
e2e_wait_row 25 '^Press any key to continue *$'
[ "$(e2e_row 12)" = "$(printf '%-80s' ' The FF Table must be of 1 deg. resolution but is not!')" ] ||
  e2e_fail "row 12 reads '$(e2e_row 12)'"

links=0
for fd in /proc/"$E2E_PID"/fd/*; do
  target=$(readlink "$fd") || continue
  links=$((links + 1))
  [ "$target" != "$table" ] || e2e_fail "the table is still open as ${fd##*/} at the prompt"
done
[ "$links" -gt 0 ] || e2e_fail "no descriptors of the program could be read"
echo "at EndProgram's prompt the table is closed ($links descriptors open, none to it)"

sleep 1
e2e_running || e2e_fail "the key pressed before the prompt ended the run (status $E2E_STATUS)"
e2e_key space
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "EndProgram ended with status $E2E_STATUS"
echo "a key pressed before EndProgram's prompt is ignored; the next key ends the run with status 0"

# --- Pause right after Enter with an empty name: the driver stops in the notice's beep, so the
# notice stays away however long the pause lasts. The key that resumes is not queued: the notice
# then waits for a key of its own, and only that one leads back to the prompt.
e2e_start "$E2E_BUILD/orvane/orvane"
wait_row_is 10 "$prompt"
e2e_key Return Pause
sleep 2
e2e_read_screen || e2e_fail "the window could not be read"
[ -z "$(sed -n '11,25p' "$E2E_SCREEN" | tr -d ' \n')" ] ||
  e2e_fail "the driver went on while paused: $(sed -n '11,25p' "$E2E_SCREEN" | tr -s ' \n' ' ')"
e2e_key x
e2e_wait_row 14 '^ Press any key to continue! *$'
[ "$(e2e_row 12)" = "$(printf '%-80s' ' You did not set any FFtab file name')" ] ||
  e2e_fail "row 12 reads '$(e2e_row 12)'"
sleep 1
row_is 14 " Press any key to continue!" ||
  e2e_fail "the key that ended the pause also ended the notice; row 14 reads '$(e2e_row 14)'"
e2e_key y
wait_row_is 1 "$prompt"
sleep 0.5
row_is 1 "$prompt" || e2e_fail "a key reached the prompt after the notice: '$(e2e_row 1)'"
echo "Pause holds the driver before the notice until a key, which is not queued"
e2e_key ctrl+Pause
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "Ctrl+Break ended the run with status $E2E_STATUS"
