#!/usr/bin/env bash
# The installed orvane-convert as a shell user meets it: both programs and the desktop entry
# installed, a help that fits a terminal, the usage lines of a call without arguments, a
# conversion compared with the expected result, the exit status of a failure, a NEC-2 model and
# compressed inputs refused with the step to take, from files, pipes and FIFOs, and a file size
# limit under the shell's default SIGXFSZ handling, which must still leave no temporary file and
# the old result.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "convert_cli: $*" >&2
  exit 1
}

cmake --install "$ORVANE_BUILD" --prefix "$work/prefix" >/dev/null
installs=(bin/orvane-convert share/man/man1/orvane-convert.1.gz)
# A build without the window program installs the converter alone.
[ "${ORVANE_WINDOW:-1}" = 0 ] || installs+=(bin/orvane share/applications/orvane.desktop)
for installed in "${installs[@]}"; do
  [ -e "$work/prefix/$installed" ] || fail "$installed is not installed"
done
convert=$work/prefix/bin/orvane-convert

"$ORVANE_BUILD/tools/make_table" --layout 4nec2 --mark comma --expected dot "$work/expected.txt" \
  "$work/table.txt"
mkdir "$work/out"
"$convert" --mark dot --out-dir "$work/out" "$work/table.txt" || fail "conversion status $?"
cmp "$work/expected.txt" "$work/out/table.txt" || fail "the result differs from the expected one"

# The help is a card: at most 60 lines, none wider than 80 columns, the options before line 15.
"$convert" --help >"$work/help" || fail "--help gave status $?"
lines=$(wc -l <"$work/help")
[ "$lines" -le 60 ] || fail "--help has $lines lines"
wide=$(awk 'length($0) > 80 { print NR ": " $0 }' "$work/help")
[ -z "$wide" ] || fail "--help has lines wider than 80 columns: $wide"
first_option=$(grep -n -m1 -E '^ +-' "$work/help" | cut -d: -f1)
[ -n "$first_option" ] && [ "$first_option" -lt 15 ] ||
  fail "the options of --help start at line ${first_option:-none}"

status=0
"$convert" >"$work/out.txt" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "no arguments gave status $status, not 2"
[ "$(head -2 "$work/help")" = "$(head -2 "$work/err")" ] &&
  [ "$(tail -1 "$work/err")" = "Try 'orvane-convert --help' for more information." ] &&
  [ "$(wc -l <"$work/err")" -eq 3 ] && [ ! -s "$work/out.txt" ] ||
  fail "no arguments gave: $(cat "$work/err")"

# Inputs that are no table, each with the step to take, from a file, a pipe and a FIFO; a table
# and an engine output through the same pipe are still converted whole.
source_dir=${ORVANE_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
model=$source_dir/tests/data/nec/dipole_free_space.nec
nec2c -i "$model" -o "$work/dipole.out"
"$convert" --mark dot "$work/dipole.out" "$work/from-file.txt" || fail "the output gave $?"
gzip -c "$work/table.txt" >"$work/table.txt.gz"
xz -c "$work/dipole.out" >"$work/dipole.out.xz"
bzip2 -c "$work/table.txt" >"$work/table.txt.bz2"
zstd -q -c "$work/dipole.out" >"$work/dipole.out.zst"
model_step='this is a NEC-2 model, not its output: run nec2c -i MODEL -o OUTPUT and convert OUTPUT'
decompress() { echo "compressed: decompress it first, e.g. $1 FILE | orvane-convert ... -"; }
mkfifo "$work/fifo"
# INPUT | THE STEP
while IFS='|' read -r input step; do
  for route in file pipe fifo; do
    status=0
    case $route in
      file) "$convert" --mark dot "$input" "$work/r.txt" 2>"$work/err" || status=$? ;;
      pipe) "$convert" --mark dot - "$work/r.txt" <"$input" 2>"$work/err" || status=$? ;;
      fifo)
        cat "$input" >"$work/fifo" &
        "$convert" --mark dot "$work/fifo" "$work/r.txt" 2>"$work/err" || status=$?
        wait
        ;;
    esac
    name=$input
    [ $route = pipe ] && name=-
    [ $route = fifo ] && name=$work/fifo
    [ "$status" -eq 5 ] && [ "$(cat "$work/err")" = "orvane-convert: $name: $step" ] ||
      fail "$(basename "$input") from a $route gave status $status: $(cat "$work/err")"
    [ ! -e "$work/r.txt" ] || fail "$(basename "$input") from a $route left a result"
  done
done <<EOF_CASES
$model|$model_step
$work/table.txt.gz|$(decompress zcat)
$work/dipole.out.xz|$(decompress xzcat)
$work/table.txt.bz2|$(decompress bzcat)
$work/dipole.out.zst|$(decompress zstdcat)
EOF_CASES
zcat "$work/table.txt.gz" | "$convert" --mark dot - "$work/from-pipe.txt" ||
  fail "the table through a pipe gave $?"
cmp "$work/expected.txt" "$work/from-pipe.txt" || fail "the table through a pipe differs"
xzcat "$work/dipole.out.xz" | "$convert" --mark dot - "$work/from-pipe.txt" ||
  fail "the output through a pipe gave $?"
cmp "$work/from-file.txt" "$work/from-pipe.txt" || fail "the output through a pipe differs"

status=0
"$convert" --mark dot "$work/missing.txt" "$work/out/table.txt" 2>"$work/err" || status=$?
[ "$status" -eq 3 ] || fail "a missing table gave status $status, not 3"
grep -qx "orvane-convert: $work/missing.txt: cannot open the table: No such file or directory" \
  "$work/err" ||
  fail "unexpected message: $(cat "$work/err")"

printf 'keep\r\n' >"$work/out/table.txt"
status=0
# 100 blocks of 1,024 bytes, far below the result's 784,092 bytes.
(ulimit -f 100 && "$convert" --mark dot "$work/table.txt" "$work/out/table.txt") 2>"$work/err" ||
  status=$?
[ "$status" -eq 6 ] || fail "a file size limit gave status $status, not 6: $(cat "$work/err")"
[ "$(ls -A "$work/out")" = table.txt ] || fail "left behind: $(ls -A "$work/out")"
[ "$(cat "$work/out/table.txt")" = $'keep\r' ] || fail "the old result was changed"
echo "convert_cli: 1 passed, 0 failed"
