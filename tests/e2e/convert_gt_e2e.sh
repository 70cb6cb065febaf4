#!/usr/bin/env bash
# orvane-convert --gt against an independent computation (tools/antenna_temperature.py, numpy on
# the engine's own output): nec2c's Yagi with its boom raised and turned, so that the turn of the
# pattern happens in a plane that is neither an axis nor level, at the nine default elevations;
# every antenna temperature within 0.1 K, every G/T its gain over TA, reduced by the pattern's
# efficiency, plus its loss temperature and the receiver's.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}" "${ORVANE_SOURCE:?the source folder}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "convert_gt: $*" >&2
  exit 1
}

nec2c -i "$ORVANE_SOURCE/tests/data/nec/yagi_tilted.nec" -o "$work/yagi.out"
"$ORVANE_BUILD/orvane-convert/orvane-convert" --mark comma --gt --sky 200 --earth 1000 \
  --receiver 50 "$work/yagi.out" "$work/yagi.txt" >"$work/gt" || fail "status $?"
# Debian's python3, which python3-numpy serves, whatever python3 comes first on the PATH.
/usr/bin/python3 "$ORVANE_SOURCE/tools/antenna_temperature.py" "$work/yagi.out" 200 1000 \
  0,5,10,15,20,30,45,60,90 >"$work/reference"

awk -F '\t' -v result="$work/yagi.txt" '
  NR == FNR { reference[$1] = $2; order[NR] = $1; count = NR; next }
  {
    line++
    if ($1 != result || $2 != order[line] || NF != 6) { print "unexpected line: " $0; bad = 1; next }
    if (($3 - reference[$2])^2 > 0.01) { print "elevation " $2 ": " $3 " K, reference " reference[$2]; bad = 1 }
    gt = $4 - 10 * log((1 - $6 / 290) * $3 + $6 + 50) / log(10)
    if ((gt - $5)^2 > 0.006^2) { print "elevation " $2 ": G/T " $5 ", from its TA " gt; bad = 1 }
  }
  END { if (line != count) { print line " lines for " count " elevations"; bad = 1 } exit bad }
' "$work/reference" "$work/gt" || fail "orvane-convert differs from the reference: $(cat "$work/gt")"
echo "convert_gt: 1 passed, 0 failed"
