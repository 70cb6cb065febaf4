#!/usr/bin/env bash
# The bash completion of orvane-convert, loaded by the shell as bash-completion loads it: the
# options are those of --help's options section, a value named like "dot|comma" completes its
# words, DIR folders, FILE and tables file names (also after --). Every answer is compared whole,
# an entry offered twice counting twice. An option added to the program completes with no change
# to the script: a stand-in program whose --help lists new options shows it.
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

# LINE | the words offered, sorted, each as often as it is offered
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
orvane-convert --pl=|pdf png svg
orvane-convert --plo=|pdf png svg
orvane-convert --p|--physical= --plot --plot=
orvane-convert --mark |comma dot
orvane-convert --mark=|comma dot
orvane-convert --ma=c|comma
orvane-convert -m |comma dot
orvane-convert --mar c|comma
orvane-convert --out-dir |results
orvane-convert --out-dir=r|results
orvane-convert --o=|results
orvane-convert -o |results
orvane-convert --report=|$files
orvane-convert --report=d|dipole.txt
orvane-convert --mark dot |$files
orvane-convert --mark dot y|yagi.out
orvane-convert --plot |$files
orvane-convert --jobs |
orvane-convert --z0=|
orvane-convert --s|--sky= --spacing= --summary
orvane-convert --array=|1x2 1x4 2x1 2x2 2x4 4x1 4x2 4x4
orvane-convert --array=2|2x1 2x2 2x4
orvane-convert --mark dot -- --s|--sky.txt
EOF_CASES

# The options of a --help text's options section, as the words the completion offers for them:
# "--mark=" for a value that must be given, "--plot" and "--plot=" for one that may be.
option_words() {
  awk '/^Options:/ { listed = 1; next } /^$/ { listed = 0 } listed' |
    grep -oE '^ {1,6}(-[[:alnum:]], +)?--[[:alnum:]-]+(\[?=)?' |
    sed -E 's/^ +(-[[:alnum:]], +)?//; s/^(.*)\[=$/\1\n\1=/'
}

# Every prefix of every option offers exactly the options that start with it, each once; every
# abbreviation that names one option alone, joined to "=", offers that option's value list.
# awk reads the help to its end: a reader gone early fails the program's write of it.
every_prefix() {
  local words word prefix expected line value
  words=$(orvane-convert --help | option_words)
  [ -n "$words" ] || { fail "no option found in the --help of $(command -v orvane-convert)"; return; }
  for word in $words; do
    word=${word%=}
    for ((n = 2; n <= ${#word}; n++)); do
      prefix=${word:0:n}
      expected=$(grep -F -- "$prefix" <<<"$words" | awk -v p="$prefix" 'index($0, p) == 1' |
        sort | tr '\n' ' ')
      check_cases <<<"orvane-convert $prefix|${expected% }"
    done
  done
  while IFS= read -r line; do
    word=$(grep -oE -- '--[[:alnum:]-]+' <<<"$line" | head -1)
    value=$(sed -E 's/^ +(-[[:alnum:]], +)?--[[:alnum:]-]+\[?=//; s/[] ].*//' <<<"$line")
    expected=$(tr '|' '\n' <<<"$value" | sort | tr '\n' ' ')
    for ((n = 3; n <= ${#word}; n++)); do
      prefix=${word:0:n}
      [ "$(grep -c -- "^$prefix" <<<"$(sed 's/=$//' <<<"$words" | sort -u)")" -eq 1 ] || continue
      check_cases <<<"orvane-convert $prefix=|${expected% }"
    done
  done < <(orvane-convert --help | awk '/^Options:/ { listed = 1; next } /^$/ { listed = 0 } listed' |
    grep -E '^ {1,6}(-[[:alnum:]], +)?--[[:alnum:]-]+\[?=[^ ]*\|')
}
PATH=$ORVANE_BUILD/orvane-convert:$PATH every_prefix
PATH=$ORVANE_BUILD/orvane-convert:$PATH check_cases <<<"orvane-convert --|$(
  PATH=$ORVANE_BUILD/orvane-convert:$PATH orvane-convert --help | option_words | sort | tr '\n' ' ' |
    sed 's/ $//')"

# A program whose --help lists options the script has never heard of, and mentions options
# outside its options section, even on lines indented as an option's.
cat >"$work/bin/orvane-convert" <<'EOF_HELP'
#!/bin/sh
cat <<'EOF_TEXT'
Usage: orvane-convert --mark dot|comma [OPTION]... TABLE RESULT
  --mark=dot|comma is required.

Options:
  -m, --mark=dot|comma  the decimal mark
      --array=2x1|1x2|2x2|4x1|1x4|2x4|4x2|4x4
                        the shape of an array
      --format=csv|json the layout of a report
      --report=FILE     a report written to FILE
      --z0=OHMS         the reference impedance
      --physical        physical units
                        --continued text of a description, not an option

Exit status:
  2  wrong usage (--plot png for
     --plot=png, or --mark=x)
EOF_TEXT
EOF_HELP
chmod +x "$work/bin/orvane-convert"
PATH=$work/bin:$PATH check_cases <<EOF_CASES
orvane-convert --|--array= --format= --mark= --physical --report= --z0=
orvane-convert --a=|1x2 1x4 2x1 2x2 2x4 4x1 4x2 4x4
orvane-convert --array 2|2x1 2x2 2x4
orvane-convert --format=|csv json
orvane-convert --m=|comma dot
orvane-convert --p|--physical
orvane-convert --plot=|$files
orvane-convert --report |$files
orvane-convert --z0 |
EOF_CASES
PATH=$work/bin:$PATH every_prefix

errors=$(completion_errors)
[ -z "$errors" ] || fail "the completion wrote on stderr: $errors"

if [ "$failures" -ne 0 ]; then
  echo "convert_completion: 0 passed, 1 failed"
  exit 1
fi
echo "convert_completion: 1 passed, 0 failed"
