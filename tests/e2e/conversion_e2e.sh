#!/usr/bin/env bash
# The conversion program as a user meets it, typed with xdotool and read back from its window:
# the banner after the two-second wait (text, colours, the prompt on row 10); a whole successful
# conversion that ends with the window closing, status 0 and the result file exactly right; and
# a table in 2-degree steps answered by its notice and EndProgram's prompt, ended by a key.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout 4nec2 --mark dot --expected comma expected.txt table.txt
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --step 2 steps2.txt

banner_text=(
  " Tavrin_V1-02"
  " Orvane FF Tot_dB, by Brevant with Olmark, vers. 1.02"
  ""
  " From EZNEC or 4nec2 FF Table to 1-column text file"
  " Sorting:"
  "     azimuth,   0 to 360 deg. <=>   phi, 0 to 360 deg."
  "   elevation, +90 to -90 deg. <=> theta, 0 to 180 deg."
  " Step: 1 deg."
  ""
  " Enter FFTab's file name  _ _ _ .txt? "
)
banner_colour=(e 7 7 7 7 7 7 7 7 7)

# --- The banner, then a whole conversion. /usr/bin/time reports the peak memory.
e2e_start /usr/bin/time -f 'peak resident memory: %M KiB' "$E2E_BUILD/orvane/orvane"
[ "$(e2e_title)" = "Orvane from FFtab Tot_dB to file text" ] || e2e_fail "title '$(e2e_title)'"
e2e_wait_row 10 "^ Enter FFTab's file name"
for row in $(seq 1 25); do
  text=$(printf '%-80s' "${banner_text[row - 1]:-}")
  [ "$(e2e_row "$row")" = "$text" ] || e2e_fail "banner row $row reads '$(e2e_row "$row")'"
  expected=$(e2e_attributes_for "$text" "${banner_colour[row - 1]:-7}")
  # The blinking cursor underlines column 39 of row 10, so that cell is left out.
  [ "$row" != 10 ] || expected=${expected:0:76}
  [ "$(e2e_attr_row "$row" | cut -c1-${#expected})" = "$expected" ] ||
    e2e_fail "banner row $row has the colours $(e2e_attr_row "$row")"
done
echo "the banner reads back exactly, with the prompt on row 10"

e2e_type "table.txt"
e2e_key Return
e2e_wait_row 6 '^ Enter file name for Output\? *$'
e2e_type "result"
e2e_key Return
e2e_wait_row 5 '^ Enter # =>\? *$'
e2e_type "2"
e2e_key Return
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the conversion ended with status $E2E_STATUS"
cmp -s result.txt expected.txt || e2e_fail "result.txt differs from the expected file"
grep 'peak resident memory' "$E2E_WORK/program.err" || true
echo "the conversion wrote the expected result and ended with status 0"

# --- A table in 2-degree steps: the notice, EndProgram's prompt, then a key ends the run.
e2e_start "$E2E_BUILD/orvane/orvane"
e2e_wait_row 10 "^ Enter FFTab's file name"
e2e_type "steps2.txt"
e2e_key Return
e2e_wait_row 25 '^Press any key to continue *$'
[ "$(e2e_row 12)" = "$(printf '%-80s' ' The FF Table must be of 1 deg. resolution but is not!')" ] ||
  e2e_fail "row 12 reads '$(e2e_row 12)'"
[ "$(e2e_attr_row 12)" = "$(e2e_attributes_for "$(e2e_row 12)" c)" ] ||
  e2e_fail "the resolution notice is not light red"
[ "$(e2e_row 14)" = "$(printf '%-80s' ' Please close the program window ...')" ] ||
  e2e_fail "row 14 reads '$(e2e_row 14)'"
e2e_running || e2e_fail "the program ended before a key was pressed"
e2e_key space
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "EndProgram ended with status $E2E_STATUS"
echo "the resolution notice ends with EndProgram's prompt and a key, status 0"
