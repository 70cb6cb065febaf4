#!/usr/bin/env bash
# What 'cmake --install' puts on a machine, staged under a temporary DESTDIR with the prefix
# /usr as a package would: both programs, the desktop entry (valid, with an icon and a program
# that are installed), the icon (well-formed SVG), a compressed manual page in section 1 for each
# page in orvane/ and orvane-convert/, each rendering without a warning and with a NAME line that
# whatis can read, the converter's bash completion where bash-completion finds it, and each
# program's copyright file and changelog.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}"
source_dir=${ORVANE_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "install: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=$work/stage cmake --install "$ORVANE_BUILD" --prefix /usr >"$work/install.log"
root=$work/stage/usr

# A build without the window program installs the converter and its page alone.
window=${ORVANE_WINDOW:-1}
if [ "$window" = 0 ]; then programs=(orvane-convert); else programs=(orvane orvane-convert); fi
for program in "${programs[@]}"; do
  [ -f "$root/bin/$program" ] && [ -x "$root/bin/$program" ] ||
    fail "bin/$program is not installed as an executable"
done
"$root/bin/orvane-convert" --help >/dev/null || fail "the installed orvane-convert does not run"

entry=$root/share/applications/orvane.desktop
if [ "$window" = 0 ]; then
  [ ! -e "$entry" ] || fail "the desktop entry is installed without the window program"
elif [ -f "$entry" ]; then
  desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/validate.log")"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "the desktop entry's icon '$icon' is not installed as a scalable hicolor icon"
  # A menu lists it under Science, with Engineering as its additional category.
  [ "$(sed -n 's/^Categories=//p' "$entry")" = 'Science;Engineering;' ] ||
    fail "the desktop entry's categories are $(grep '^Categories' "$entry" || echo missing)"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/bin/$exec_program" ] || fail "the desktop entry runs '$exec_program', not installed"
else
  fail "the desktop entry is not installed"
fi

for svg in "$root"/share/icons/hicolor/scalable/apps/*.svg; do
  [ -f "$svg" ] || { [ "$window" = 0 ] || fail "no scalable icon is installed"; continue; }
  xmllint --noout "$svg" 2>"$work/xmllint.log" || fail "${svg##*/}: $(cat "$work/xmllint.log")"
  grep -q '<svg[^>]*viewBox=' "$svg" || fail "${svg##*/} has no viewBox to scale by"
done

pages=("$source_dir"/orvane-convert/orvane-convert.1)
[ "$window" = 0 ] || pages+=("$source_dir"/orvane/orvane.1)
for page in "${pages[@]}"; do
  [ -f "$page" ] || { fail "${page#"$source_dir"/} is missing from the source"; continue; }
  name=${page##*/}
  installed=$root/share/man/man1/$name.gz
  if ! [ -f "$installed" ]; then
    fail "the manual page $name.gz is not installed in man1"
    continue
  fi
  zcat "$installed" | cmp -s - "$page" || fail "$name.gz does not hold the page of the source"
  # -ww: every groff warning; man's own checks as well.
  zcat "$installed" | groff -man -ww -z 2>"$work/groff.log" || fail "$name: groff failed"
  [ ! -s "$work/groff.log" ] || fail "$name: groff warns: $(cat "$work/groff.log")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$installed" >"$work/page.txt" 2>"$work/man.log" ||
    fail "$name: man -l failed"
  [ ! -s "$work/man.log" ] || fail "$name: man warns: $(cat "$work/man.log")"
  grep -q '^NAME' "$work/page.txt" || fail "$name renders no NAME section"
  lexgrog "$installed" >/dev/null 2>&1 || fail "$name: whatis cannot read its NAME line"
  [ "$(zcat "$installed" | sed -n '1s/^\.TH [^ ]* \([^ ]*\).*/\1/p')" = 1 ] ||
    fail "$name is not in section 1"
done

[ -f "$root/share/bash-completion/completions/orvane-convert" ] ||
  fail "the completion of orvane-convert is not installed in share/bash-completion/completions"

for program in "${programs[@]}"; do
  doc=$root/share/doc/$program
  cmp -s "$doc/copyright" "$source_dir/packaging/copyright" ||
    fail "share/doc/$program/copyright is not the Debian copyright file of packaging/"
  zcat "$doc/changelog.gz" 2>/dev/null | cmp -s - "$source_dir/packaging/changelog" ||
    fail "share/doc/$program/changelog.gz is not the changelog of packaging/"
done

if [ "$failures" -ne 0 ]; then
  echo "install: 0 passed, 1 failed"
  exit 1
fi
echo "install: 1 passed, 0 failed"
