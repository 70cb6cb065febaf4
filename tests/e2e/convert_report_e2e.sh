#!/usr/bin/env bash
# orvane-convert --report in a real browser: Debian's chromium loads the page headless, from disk.
#   - nec2c's 2 m Yagi swept over 140 to 150 MHz with --summary --gt: the DOM holds a row per
#     result whose peaks equal --summary's (their direction the picture caption's) and whose TA,
#     G/T and TLOSS equal --gt's, the feed point's R and X the engine's own ANTENNA INPUT
#     PARAMETERS and its SWR one computed here, resonances and SWR bands equal to the
#     interpolations computed here, five charts whose gain chart peaks at the frequency of the
#     largest peak and whose SWR axis starts at 1, and a picture per result; shown in a 1400 px
#     window, the text of charts and pictures is 11 px high or more (but for the smallest tenth),
#     no text leaves its chart and the table's header and first column are sticky; a screenshot
#     logs no console message (a page with console.error shows that one would be seen), and the
#     page parses as HTML5 without a single error.
#   - --report=- writes the page to standard output, the --summary lines to standard error.
#   - a dipole swept across its resonance, SWR against --z0=73;
#   - hostile names (markup, an entity, a line feed, a byte that is not UTF-8) shown, never
#     interpreted, and a refused table on the page with its message;
#   - a run ended by SIGTERM while a FIFO table is awaited leaves the former page as it was and
#     no temporary file.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}" "${ORVANE_SOURCE:?the source folder}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "convert_report: $*" >&2
  exit 1
}
convert=$ORVANE_BUILD/orvane-convert/orvane-convert
page=$ORVANE_SOURCE/tests/e2e/report_page.py
data=$ORVANE_SOURCE/tests/data/nec
# Debian's python3, which python3-html5lib serves, whatever python3 comes first on the PATH.
python=/usr/bin/python3
browser() {
  timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/profile" \
    --enable-logging=stderr --v=0 "$@"
}
passed=0

# The browser reports a page's console messages on its log: a page that writes one shows it.
printf '<!DOCTYPE html><title>t</title><script>console.error("seen")</script>\n' >"$work/control.html"
browser --screenshot="$work/control.png" "file://$work/control.html" 2>"$work/control.log" >/dev/null
grep -q ':CONSOLE.*"seen"' "$work/control.log" || fail "the browser's log shows no console message"

nec2c -i "$data/yagi_2m_sweep.nec" -o "$work/yagi.out"
mkdir "$work/D"
(cd "$work" && "$convert" --mark dot --summary --out-dir D yagi.out >summary &&
  "$convert" --mark dot --gt --sky 200 --earth 290 --out-dir D yagi.out >gt && rm D/* &&
  "$convert" --mark dot --summary --gt --sky 200 --earth 290 --out-dir D --report yagi.out \
    >/dev/null) || fail "the Yagi sweep: status $?"
[ -s "$work/D/index.html" ] || fail "no D/index.html"
"$python" "$page" strict "$work/D/index.html" || fail "the page is not HTML5 without errors"
browser --dump-dom "file://$work/D/index.html" >"$work/dom.html" 2>/dev/null
(cd "$work" && "$python" "$page" sweep dom.html summary gt yagi.out 50 11 5 11) ||
  fail "the Yagi sweep's page differs from the run"
"$python" "$page" probe "$work/D/index.html" "$work/D/probe.html"
browser --window-size=1400,3000 --dump-dom "file://$work/D/probe.html" >"$work/probe-dom.html" \
  2>/dev/null
"$python" "$page" measured "$work/probe-dom.html" || fail "the Yagi sweep's page as shown"
rm "$work/D/probe.html"
browser --window-size=1400,3000 --screenshot="$work/page.png" "file://$work/D/index.html" \
  2>"$work/page.log" >/dev/null
[ -s "$work/page.png" ] || fail "no screenshot"
! grep ':CONSOLE' "$work/page.log" || fail "the page logs to the console"
passed=$((passed + 1))

nec2c -i "$data/dipole_resonance_sweep.nec" -o "$work/dipole.out"
mkdir "$work/E"
(cd "$work" && "$convert" --mark comma --summary --out-dir E --report=E/dipole.html --z0=73 \
  dipole.out >summary.dipole) || fail "the dipole sweep: status $?"
: >"$work/no-gt"
browser --dump-dom "file://$work/E/dipole.html" >"$work/dipole-dom.html" 2>/dev/null
# --summary prints the peak with the result's comma; the page with a dot.
tr , . <"$work/summary.dipole" >"$work/summary.dipole.dot"
(cd "$work" && "$python" "$page" sweep dipole-dom.html summary.dipole.dot no-gt dipole.out 73 9 4 9) ||
  fail "the dipole sweep's page differs from the run"
passed=$((passed + 1))

# --report=-: the page on standard output, the summary on standard error, no file named "-".
mkdir "$work/S"
(cd "$work" && "$convert" --mark dot --summary --out-dir S --report=- dipole.out >S/page \
  2>S/summary) || fail "--report=-: status $?"
[ ! -e "$work/-" ] && [ ! -e "$work/S/-" ] || fail "--report=- wrote a file named -"
head -1 "$work/S/page" | grep -q '<!DOCTYPE html>' || fail "--report=- wrote no page"
[ "$(wc -l <"$work/S/summary")" = 9 ] || fail "--report=-: the summary is not on standard error"
grep -q 'href="S/dipole-13MHz.txt"' "$work/S/page" || fail "--report=-: links not from here"
passed=$((passed + 1))

# Hostile names: each a copy of one engine output; one more name refused (no such file).
nec2c -i "$data/dipole_free_space.nec" -o "$work/one.out"
mkdir "$work/H" "$work/names"
long=$(printf 'long%.0s' $(seq 60))
names=('<script>alert(1)<' '&amp;' $'new\nline' $'latin\xe9' 'quote"'"'" $'byte\x85' $'c1\xc2\x85'
  $'non\xef\xb7\x90' $'cr\rname' "$long")
for name in "${names[@]}"; do cp "$work/one.out" "$work/names/$name.out"; done
status=0
(cd "$work/names" && "$convert" --mark dot --out-dir ../H --report "${names[@]/%/.out}" \
  '<b>missing</b>.out') 2>"$work/hostile.err" || status=$?
[ "$status" = 3 ] || fail "hostile names: status $status, not 3 (a table not found)"
"$python" "$page" strict "$work/H/index.html" || fail "the page of hostile names is not HTML5"
grep -qi '<script>alert\|<b>missing' "$work/H/index.html" && fail "a name is interpreted as markup"
browser --dump-dom "file://$work/H/index.html" >"$work/hostile-dom.html" 2>/dev/null
"$python" "$page" text "$work/hostile-dom.html" >"$work/hostile.txt"
for shown in '<script>alert(1)<-14.1MHz.txt' '&amp;-14.1MHz.txt' "new\\nline-14.1MHz.txt'" \
  'latin\xE9-14.1MHz.txt' "quote\"'-14.1MHz.txt" 'byte\x85-14.1MHz.txt' 'c1\u0085-14.1MHz.txt' \
  'non\uFDD0-14.1MHz.txt' "cr\\rname-14.1MHz.txt'" \
  "<b>missing</b>.out	refused: $(sed 's/^orvane-convert: <b>missing<\/b>.out: //' "$work/hostile.err")"; do
  grep -qF -- "$shown" "$work/hostile.txt" || fail "the page does not show $shown"
done
passed=$((passed + 1))

# Ended while a FIFO table is awaited: the former page stays whole, no temporary file is left.
mkdir "$work/F"
echo former >"$work/F/index.html"
mkfifo "$work/table.fifo"
"$convert" --mark dot --out-dir "$work/F" --report "$work/one.out" "$work/table.fifo" &
converter=$!
for _ in $(seq 100); do
  [ -e "$work/F/one-14.1MHz.txt" ] && break
  sleep 0.1
done
kill -TERM "$converter"
status=0
wait "$converter" || status=$?
[ "$status" = 143 ] || fail "ended by SIGTERM: status $status"
[ "$(cat "$work/F/index.html")" = former ] || fail "the former page has changed"
leftovers=$(find "$work/F" -name '.*' -type f)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
passed=$((passed + 1))

echo "convert_report: $passed passed, 0 failed"
