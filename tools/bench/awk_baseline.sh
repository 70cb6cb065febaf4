#!/usr/bin/env bash
# The conversion as one awk program, for the benchmarks that time the program against it:
# characters 26 to 35 of every data line into slot azimuth * 181 + theta + 1, then slots 1 to
# 65,341 with CR LF, each "." and "," turned into the wanted mark unless slot 1 already carries it
# (its character 5, else its character 8).
#
#   awk_baseline.sh TABLE dot|comma [RESULT]    writes RESULT, or standard output
#   awk_baseline.sh --self-test [BUILD_DIR]     compares with make_table's expected results
#                                               (BUILD_DIR defaults to $ORVANE_BUILD)
# Tables may end their lines with CR LF or LF.
set -euo pipefail

convert() {
  local table=$1 mark
  case $2 in
    dot) mark=. ;;
    comma) mark=, ;;
    *) echo "awk_baseline.sh: the mark is dot or comma, not $2" >&2; return 2 ;;
  esac
  LC_ALL=C awk -v want="$mark" '
    { sub(/\r$/, "") }
    NR > 65893 { exit }
    NR > 9 && (NR - 10) % 364 >= 3 { v[((NR - 10) % 364 - 3) * 181 + 180 - int((NR - 10) / 364) + 1] = substr($0, 26, 10) }
    END {
      p5 = substr(v[1], 5, 1); p8 = substr(v[1], 8, 1)
      found = (p5 == "." || p5 == ",") ? p5 : (p8 == "." || p8 == ",") ? p8 : ""
      for (i = 1; i <= 65341; i++) { x = v[i]; if (found != want) gsub(/[.,]/, want, x); printf "%s\r\n", x }
    }' "$table"
}

self_test() {
  local build=${1:-${ORVANE_BUILD:-}}
  local make_table="$build/tools/make_table"
  if [ -z "$build" ] || [ ! -x "$make_table" ]; then
    echo "awk_baseline.sh: no make_table under '$build' (give the build folder)" >&2
    return 2
  fi
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  local passed=0 failed=0
  local variants=(
    ""
    "--line-end lf"
    "--decimals 3"
    "--trailing-blanks"
    "--cut 13:25 --cut 14:30 --cut 65533:31"
    "--lines 70000"
    "--field 65533:1234,67.90 --field 13:1.2,3.45"
  )
  # Every layout, table mark and wanted mark on the plain table; the variants on one mark each.
  for layout in eznec 4nec2; do
    for mark in dot comma; do
      for want in dot comma; do
        for variant in "${variants[@]}"; do
          [ -z "$variant" ] || [ "$mark" = "$([ "$layout" = eznec ] && echo dot || echo comma)" ] ||
            continue
          # shellcheck disable=SC2086 # the variant is a list of options
          "$make_table" --layout "$layout" --mark "$mark" $variant \
            --expected "$want" "$work/expected.txt" "$work/table.txt"
          convert "$work/table.txt" "$want" >"$work/awk.txt"
          if cmp -s "$work/expected.txt" "$work/awk.txt"; then
            passed=$((passed + 1))
          else
            failed=$((failed + 1))
            echo "differs: --layout $layout --mark $mark $variant, wanted $want" >&2
            cmp "$work/expected.txt" "$work/awk.txt" >&2 || true
          fi
        done
      done
    done
  done
  echo "awk_baseline: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

case ${1:-} in
  --self-test) self_test "${2:-}" ;;
  -h | --help | "") sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' ;;
  *)
    [ $# -ge 2 ] || { echo "usage: awk_baseline.sh TABLE dot|comma [RESULT]" >&2; exit 2; }
    if [ $# -ge 3 ]; then convert "$1" "$2" >"$3"; else convert "$1" "$2"; fi
    ;;
esac
