#!/usr/bin/env bash
# The bash completion of orvane-convert, loaded by the shell as bash-completion loads it: the
# options are those --help lists, --plot= and --mark complete their documented words, --out-dir
# folders, other words file names (also after --). An option added to the program completes
# with no change to the script: a stand-in program whose --help lists new options shows it.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}"
source_dir=${ORVANE_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "convert_completion: $*" >&2
  failures=$((failures + 1))
}

source "$source_dir/tests/e2e/completion_lib.sh"
completion_load
source "$source_dir/orvane-convert/orvane-convert.bash"
registered=$(complete -p orvane-convert 2>&1) || true
[ "$registered" = "complete -F _orvane_convert orvane-convert" ] ||
  fail "complete -p orvane-convert gives: $registered"

mkdir -p "$work/tables/results" "$work/bin"
touch "$work/tables/dipole.txt" "$work/tables/yagi.out" "$work/tables/--sky.txt"
cd "$work/tables"
files='--sky.txt dipole.txt results yagi.out'

# LINE | the words offered, sorted
check_cases() {
  local line expected got
  while IFS='|' read -r line expected; do
    [ -n "$line" ] || continue
    got=$(completed_words "$line" | tr '\n' ' ')
    [ "${got% }" = "$expected" ] || fail "'$line': offered '${got% }', expected '$expected'"
  done
}

PATH=$ORVANE_BUILD/orvane-convert:$PATH check_cases <<EOF_CASES
orvane-convert --plot=|pdf png svg
orvane-convert --plot=p|pdf png
orvane-convert --mark |comma dot
orvane-convert --mark=|comma dot
orvane-convert -m |comma dot
orvane-convert --mar c|comma
orvane-convert --out-dir |results
orvane-convert --out-dir=r|results
orvane-convert -o |results
orvane-convert --mark dot |$files
orvane-convert --mark dot y|yagi.out
orvane-convert --plot |$files
orvane-convert --jobs |
orvane-convert --s|--sky= --spacing= --summary
orvane-convert --array=|1x2 1x4 2x1 2x2 2x4 4x1 4x2 4x4
orvane-convert --array=2|2x1 2x2 2x4
orvane-convert --spacing=|best
orvane-convert --mark dot -- --s|--sky.txt
EOF_CASES

# Every option of --help's list, and no other word, with "=" where it needs a value. awk reads
# the help to its end: a reader gone early fails the program's write of it.
help_options=$(PATH=$ORVANE_BUILD/orvane-convert:$PATH orvane-convert --help |
  awk '/^Options:/ { listed = 1; next } /^$/ { listed = 0 } listed' |
  grep -oE '^ +(-[[:alnum:]], +)?--[[:alnum:]-]+' | grep -oE -- '--[[:alnum:]-]+' | sort -u)
[ -n "$help_options" ] || fail "no option found in orvane-convert --help"
offered=$(PATH=$ORVANE_BUILD/orvane-convert:$PATH completed_words 'orvane-convert --')
[ "$(sed 's/=$//' <<<"$offered" | sort -u)" = "$help_options" ] ||
  fail "the options offered differ from --help's: $(diff <(sed 's/=$//' <<<"$offered" | sort -u) \
<(echo "$help_options") | grep '^[<>]' | tr '\n' ' ')"
for word in --mark= --out-dir= --summary --plot --plot=; do
  grep -qx -- "$word" <<<"$offered" || fail "'$word' is not among the options offered"
done

# A program whose --help lists options the script has never heard of.
cat >"$work/bin/orvane-convert" <<'EOF_HELP'
#!/bin/sh
cat <<'EOF_TEXT'
Usage: orvane-convert --mark dot|comma [OPTION]... TABLE RESULT

Options:
  -m, --mark=dot|comma  the decimal mark
      --format=csv|json the layout of a report
      --report=FILE     a report written to FILE
      --z0=OHMS         the reference impedance
      --physical        physical units
                        --continued text of a description, not an option
EOF_TEXT
EOF_HELP
chmod +x "$work/bin/orvane-convert"
PATH=$work/bin:$PATH check_cases <<EOF_CASES
orvane-convert --|--format= --mark= --physical --report= --z0=
orvane-convert --format=|csv json
orvane-convert --report |$files
orvane-convert --z0 |
EOF_CASES

errors=$(completion_errors)
[ -z "$errors" ] || fail "the completion wrote on stderr: $errors"

if [ "$failures" -ne 0 ]; then
  echo "convert_completion: 0 passed, 1 failed"
  exit 1
fi
echo "convert_completion: 1 passed, 0 failed"
