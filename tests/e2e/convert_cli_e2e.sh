#!/usr/bin/env bash
# The installed orvane-convert as a shell user meets it: both programs and the desktop entry
# installed, a conversion compared with the expected result, the exit status of a failure, and a
# file size limit under the shell's default SIGXFSZ handling, which must still leave no
# temporary file and the old result.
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
