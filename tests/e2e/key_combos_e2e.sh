#!/usr/bin/env bash
# Key combinations typed into the real window, as a user presses them:
# - Alt pressed in the window and released while a second window has the focus does not stick:
#   the table name typed afterwards echoes, and Enter takes it instead of changing the display mode;
# - the same for Ctrl at the output prompt (a stuck Ctrl turns letters into control codes, m into
#   Enter and h into Backspace);
# - an output name typed with Ctrl+Space, Ctrl+2, Ctrl+Enter, Shift+Tab and Ctrl+Tab among its
#   letters: Ctrl+Space is a blank, the others add nothing; the name on the screen is the file
#   written, and a file named like the part before the blank is left as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
files=$E2E_WORK/files
mkdir "$files"
cd "$files"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --expected dot "$E2E_WORK/expected.txt" \
  table.txt
printf 'written before the run\n' >abc
touch -d '2020-01-02 03:04:05' abc
cp -p abc "$E2E_WORK/abc.before"

# Presses a modifier in the program's window and releases it while the other window has the focus.
release_elsewhere() {
  xdotool windowfocus --sync "$E2E_WINDOW" keydown "$1" windowfocus --sync "$other" keyup "$1"
}

row_is() { e2e_read_screen && [ "$(e2e_row "$1")" = "$(printf '%-80s' "$2")" ]; }
wait_row_is() {
  e2e_poll row_is "$1" "$2" || e2e_fail "row $1 never read '$2'; it reads '$(e2e_row "$1")'"
}

e2e_start "$E2E_BUILD/orvane/orvane"
# A second window to take the keyboard focus; started after the program's, which the scenario
# library finds as the only window on the screen, and away from it, so that reading the screen
# sees only the program.
xev -geometry 64x64+900+650 -name orvane-other-window >"$E2E_WORK/other.log" 2>&1 &
other_pid=$!
other=$(timeout "$E2E_TIMEOUT" xdotool search --sync --name '^orvane-other-window$' | head -n 1)
[ -n "$other" ] || e2e_fail "the second window did not appear"
input_prompt=" Enter FFTab's file name  _ _ _ .txt? "
wait_row_is 10 "$input_prompt"
release_elsewhere alt
e2e_type "table.txt"
wait_row_is 10 "${input_prompt}table.txt"
e2e_key Return
e2e_wait_row 6 '^ Enter file name for Output\? *$'
echo "Alt released in another window does not stick: the name echoes and Enter takes it"

output_prompt=" Enter file name for Output? "
release_elsewhere ctrl
e2e_key a b c ctrl+space d ctrl+2 e ctrl+Return f shift+Tab g ctrl+Tab h m
wait_row_is 6 "${output_prompt}abc defghm"
echo "Ctrl released in another window does not stick; the combinations echo as '${output_prompt}abc defghm'"

e2e_key Return
e2e_wait_row 5 '^ Enter # =>\? *$'
e2e_type "1"
e2e_key Return
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the conversion ended with status $E2E_STATUS"

listing=$(ls -A | tr '\n' '/')
[ "$listing" = "abc/abc defghm.txt/table.txt/" ] || e2e_fail "the folder holds: $listing"
cmp -s "abc defghm.txt" "$E2E_WORK/expected.txt" || e2e_fail "'abc defghm.txt' is not the result"
cmp -s abc "$E2E_WORK/abc.before" || e2e_fail "the file abc was changed"
[ "$(stat -c %Y abc)" = "$(stat -c %Y "$E2E_WORK/abc.before")" ] ||
  e2e_fail "the file abc was written to"
echo "the result went to 'abc defghm.txt'; abc is untouched"

kill "$other_pid" 2>/dev/null || true
