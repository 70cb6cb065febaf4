#!/usr/bin/env bash
# Names with characters beyond ASCII, typed through X on a German keyboard layout (setxkbmap de),
# reach the system as typed, in UTF-8, and show as their code page 437 glyphs:
# - the table "Maß_Über.txt" is found; the result "preis€" writes "preis€.txt" byte for byte, and
#   an existing "preis.txt" stays as it was; the screen shows ß, Ü and € as 0xE1, 0x9A and the
#   small square 0xFE;
# - the table "café.txt", typed as a German user types it (the dead acute key, then e), is found
#   and the result "Maß" writes "Maß.txt";
# - 200 characters typed at full speed (xdotool --delay 0) at the result prompt all arrive, in
#   order, although the key queue holds 15: the result carries the whole name.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
setxkbmap de || e2e_fail "the German layout could not be set"
cd "$E2E_WORK"
"$E2E_BUILD/tools/make_table" --layout eznec --mark dot --expected dot expected.txt table.txt
cp table.txt 'Maß_Über.txt'
cp table.txt 'café.txt'
printf 'an older result\r\n' >preis.txt
cp preis.txt preis.before

# The cells of text row N as two hex digits each.
hex_row() {
  xwd -silent -id "$E2E_WINDOW" -out "$E2E_WORK/window.xwd" &&
    "$E2E_READER" --hex "$E2E_WORK/window.xwd" | sed -n "${1}p"
}
hex_of() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
name_row_holds() { hex_row 6 | grep -q "^$1"; }

# The table's name typed by TYPIST; then the result's name typed with xdotool type and the
# options and text given; HEX is what the name row must show once that name is typed.
convert() {
  local typist=$1 hex=$2
  shift 2
  e2e_start "$E2E_BUILD/orvane/orvane"
  e2e_wait_row 10 "^ Enter FFTab's file name"
  "$typist"
  e2e_key Return
  e2e_wait_row 6 '^ Enter file name for Output\? *$'
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  xdotool type "$@"
  e2e_poll name_row_holds "$hex" ||
    e2e_fail "the name row shows $(hex_row 6), not $hex"
  e2e_key Return
  e2e_wait_row 5 '^ Enter # =>\? *$'
  e2e_type 1
  e2e_key Return
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "the conversion by $typist ended with status $E2E_STATUS"
}
type_umlauts() { e2e_type 'Maß_Über.txt'; }
type_cafe() {
  e2e_type caf
  e2e_key dead_acute e
  e2e_type .txt
}
type_plain() { e2e_type table.txt; }

prompt_hex=$(hex_of ' Enter file name for Output? ')
convert type_umlauts "${prompt_hex}$(hex_of preis)fe20" --delay 40 -- 'preis€'
cmp -s 'preis€.txt' expected.txt || e2e_fail "preis€.txt is not the expected result"
cmp -s preis.txt preis.before || e2e_fail "preis.txt was changed"
echo "Maß_Über.txt was found; preis€ wrote preis€.txt and left preis.txt untouched"

convert type_cafe "${prompt_hex}$(hex_of Ma)e120" --delay 40 -- 'Maß'
[ -f "$(printf 'Ma\xc3\x9f.txt')" ] || e2e_fail "no Maß.txt in UTF-8: $(ls)"
cmp -s 'Maß.txt' expected.txt || e2e_fail "Maß.txt is not the expected result"
echo "café.txt was found; Maß wrote Maß.txt"

setxkbmap us
long=
for i in $(seq 0 199); do long+=$(printf '%s' abcdefghijklmnopqrstuvwxyz0123456789 | cut -c$((i % 36 + 1))); done
convert type_plain "${prompt_hex}$(hex_of "${long:0:51}")" --delay 0 -- "$long"
cmp -s "$long.txt" expected.txt || e2e_fail "the 200 characters typed at full speed did not all arrive: $(ls)"
echo "200 characters typed with no delay arrived whole"
