#!/usr/bin/env bash
# The Debian packages as a user meets them. CPack makes both from the build under test when it
# was compiled with Debian's flags (scripts/debian_flags.sh), as the test command's is: the
# packages then hold the programs the other tests ran, and nothing is built again. Otherwise
# scripts/package.sh builds them (in the build folder's package/, so that a later run rebuilds
# only what changed). dpkg-deb shows
# their control fields and file lists, and lintian reports no error and no warning that the
# README does not explain. Then, as root: orvane-convert installed from its .deb with apt-get,
# a table converted and a picture drawn by the installed program, its manual page and its
# completion found where man and bash look, its dependency closure free of GL, GLUT, GLEW,
# OpenAL and sound packages, and apt-get purge --autoremove leaving /usr and the list of
# installed packages as they were. Not root: the part that installs is skipped (status 77).
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}"
source_dir=${ORVANE_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
failures=0
fail() {
  echo "package: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "package: 0 passed, 1 failed"
    exit 1
  fi
  echo "package: 1 passed, 0 failed"
  exit 0
}

installed=
kept_orphans=()
cleanup() {
  if [ -n "$installed" ]; then
    env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove orvane-convert \
      >/dev/null 2>&1 || echo "package: orvane-convert could not be purged again" >&2
  fi
  [ ${#kept_orphans[@]} -eq 0 ] || apt-mark auto "${kept_orphans[@]}" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -n 's/^project(Orvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
package_build=$ORVANE_BUILD/package
convert_deb=$package_build/orvane-convert_${version}_$arch.deb
window_deb=$package_build/orvane_${version}_$arch.deb
mapfile -t debian_flags < <(cd "$source_dir" && scripts/debian_flags.sh)
built_with_debian_flags() {
  local cache=$ORVANE_BUILD/CMakeCache.txt setting
  grep -qx 'ORVANE_WINDOW:BOOL=ON' "$cache" || return 1
  for setting in "${debian_flags[@]}"; do
    setting=${setting#-D}
    grep -qxF "${setting%%=*}:STRING=${setting#*=}" "$cache" || return 1
  done
}
if built_with_debian_flags; then
  echo "package: made by CPack from $ORVANE_BUILD, built with Debian's flags"
  rm -f "$package_build"/*.deb
  if ! cpack --config "$ORVANE_BUILD/CPackConfig.cmake" -B "$package_build" >"$work/package.log" 2>&1; then
    tail -n 40 "$work/package.log" >&2
    fail "CPack failed"
    finish
  fi
elif ! "$source_dir/scripts/package.sh" "$package_build" >"$work/package.log" 2>&1; then
  tail -n 40 "$work/package.log" >&2
  fail "scripts/package.sh failed"
  finish
fi
for deb in "$convert_deb" "$window_deb"; do
  [ -f "$deb" ] || fail "scripts/package.sh made no ${deb##*/}"
done
[ "$failures" -eq 0 ] || finish
echo "package: ${convert_deb##*/} $(stat -c %s "$convert_deb") bytes," \
  "${window_deb##*/} $(stat -c %s "$window_deb") bytes"

# Control fields. The changelog's latest entry is this version, and the maintainer is the one
# of the changelog and of the copyright file.
changelog=$source_dir/packaging/changelog
maintainer=$(dpkg-parsechangelog -l "$changelog" -S Maintainer)
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
  fail "the latest entry of packaging/changelog is not version $version"
[ "$(sed -n 's/^Upstream-Contact: //p' "$source_dir/packaging/copyright")" = "$maintainer" ] ||
  fail "the copyright file's Upstream-Contact is not the changelog's maintainer $maintainer"
for deb in "$convert_deb" "$window_deb"; do
  name=${deb##*/}
  for expected in "Version=$version" "Architecture=$arch" "Section=hamradio" "Source=orvane" \
    "Maintainer=$maintainer"; do
    got=$(dpkg-deb -f "$deb" "${expected%%=*}")
    [ "$got" = "${expected#*=}" ] || fail "$name: ${expected%%=*} is '$got', not '${expected#*=}'"
  done
  description=$(dpkg-deb -f "$deb" Description)
  synopsis=$(head -n 1 <<<"$description")
  [ -n "$synopsis" ] && [ ${#synopsis} -lt 80 ] || fail "$name: synopsis '$synopsis'"
  [ "$(wc -l <<<"$description")" -ge 4 ] || fail "$name: no long description: $description"
  # dpkg-shlibdeps gives the C library with the version the program needs.
  grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$(dpkg-deb -f "$deb" Depends)" ||
    fail "$name: Depends has no versioned libc6 from dpkg-shlibdeps: $(dpkg-deb -f "$deb" Depends)"
done
window_depends=$(dpkg-deb -f "$window_deb" Depends)
for library in 'libgl1' 'libglew[0-9.]+' 'libglut[0-9.]+' 'libopenal1'; do
  grep -qE "(^|, )$library( |,|$)" <<<"$window_depends" ||
    fail "orvane: Depends lacks $library: $window_depends"
done
[ "$(dpkg-deb -f "$convert_deb" Recommends)" = \
  "libcairo2, libpangocairo-1.0-0, fonts-urw-base35, bash-completion" ] ||
  fail "orvane-convert: Recommends is '$(dpkg-deb -f "$convert_deb" Recommends)'"

# File lists with modes and owners.
file_list() { dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }'; }
cat >"$work/convert.expected" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/orvane-convert
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/orvane-convert
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/orvane-convert/
-rw-r--r-- root/root ./usr/share/doc/orvane-convert/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/orvane-convert/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/orvane-convert.1.gz
EOF
cat >"$work/window.expected" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/orvane
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/applications/
-rw-r--r-- root/root ./usr/share/applications/orvane.desktop
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/orvane/
-rw-r--r-- root/root ./usr/share/doc/orvane/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/orvane/copyright
drwxr-xr-x root/root ./usr/share/icons/
drwxr-xr-x root/root ./usr/share/icons/hicolor/
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/orvane.svg
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/orvane.1.gz
EOF
for side in convert window; do
  deb_var=${side}_deb
  file_list "${!deb_var}" >"$work/$side.list"
  diff "$work/$side.expected" "$work/$side.list" >"$work/$side.diff" ||
    fail "${!deb_var##*/}: files differ from the expected list:"$'\n'"$(cat "$work/$side.diff")"
done

# The packaged files are those of the source.
dpkg-deb -x "$convert_deb" "$work/convert-root"
dpkg-deb -x "$window_deb" "$work/window-root"
same_file() { # PACKAGED SOURCE (a packaged .gz is compared uncompressed)
  if [[ $1 == *.gz ]]; then zcat "$1" | cmp -s - "$2"; else cmp -s "$1" "$2"; fi ||
    fail "${1#"$work"/} is not ${2#"$source_dir"/}"
}
for side in convert:orvane-convert window:orvane; do
  doc=$work/${side%%:*}-root/usr/share/doc/${side#*:}
  same_file "$doc/copyright" "$source_dir/packaging/copyright"
  same_file "$doc/changelog.gz" "$changelog"
done
same_file "$work/convert-root/usr/share/bash-completion/completions/orvane-convert" \
  "$source_dir/orvane-convert/orvane-convert.bash"
same_file "$work/convert-root/usr/share/man/man1/orvane-convert.1.gz" \
  "$source_dir/orvane-convert/orvane-convert.1"
same_file "$work/window-root/usr/share/man/man1/orvane.1.gz" "$source_dir/orvane/orvane.1"

# lintian: no error, and every warning's tag named in the README, where it is explained.
lintian --tag-display-limit 0 "$convert_deb" "$window_deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  true
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
grep '^E: ' "$work/lintian.log" >"$work/lintian.errors" &&
  fail "lintian reports errors:"$'\n'"$(cat "$work/lintian.errors")"
while read -r _ _ tag _; do
  grep -qF -- "$tag" "$source_dir/README.md" ||
    fail "lintian warns $tag, which the README does not explain"
done < <(grep '^W: ' "$work/lintian.log" || true)
echo "package: lintian: $(grep -c '^E: ' "$work/lintian.log" || true) errors," \
  "$(grep -c '^W: ' "$work/lintian.log" || true) warnings"

if [ "$(id -u)" -ne 0 ]; then
  echo "package: not root: installing orvane-convert into the machine needs root, so its install," \
    "use, dependency closure and purge are not checked"
  [ "$failures" -eq 0 ] || finish
  exit 77
fi
if [[ $(dpkg-query -W -f='${Status}' orvane-convert 2>/dev/null) == *installed ]]; then
  echo "package: orvane-convert is already installed on this machine: the test would replace and" \
    "remove it, so its install, use, dependency closure and purge are not checked"
  [ "$failures" -eq 0 ] || finish
  exit 77
fi

apt_get() {
  env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"
}
# Python may compile a module it imports for another test meanwhile.
usr_files() { find /usr -xdev -name __pycache__ -prune -o -print | sort; }
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
usr_files >"$work/usr.before"
installed_packages >"$work/packages.before"
# Another program may install or remove packages meanwhile (apt on a shared machine): dpkg's log
# names them afterwards, and their files, as dpkg lists them now or listed them before, are left
# out of the comparison.
dpkg_log=/var/log/dpkg.log
dpkg_log_start=$(stat -c %s "$dpkg_log" 2>/dev/null || echo 0)
mkdir "$work/lists"
cp /var/lib/dpkg/info/*.list "$work/lists/"
# Packages that apt would already remove as unused stay for the test's time, so that
# --autoremove removes only what the install brought.
mapfile -t kept_orphans < <(apt-get -s autoremove | awk '$1 == "Remv" { print $2 }')
[ ${#kept_orphans[@]} -eq 0 ] || apt-mark manual "${kept_orphans[@]}" >/dev/null

installed=yes
apt_get install "$convert_deb" >"$work/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -n 20 "$work/install.log")"
[ "$(dpkg-query -W -f='${Status} ${Version}' orvane-convert 2>/dev/null)" = \
  "install ok installed $version" ] || fail "orvane-convert $version is not installed"
installed_packages | comm -13 "$work/packages.before" - >"$work/ours"

# The installed program converts a table, and draws a picture with the recommended Cairo.
program=/usr/bin/orvane-convert
"$ORVANE_BUILD/tools/make_table" --layout eznec --mark dot --expected comma "$work/expected.txt" \
  "$work/table.txt"
"$program" --mark comma --plot=png "$work/table.txt" "$work/result.txt" 2>"$work/convert.err" ||
  fail "the installed orvane-convert failed: $(cat "$work/convert.err")"
cmp -s "$work/expected.txt" "$work/result.txt" || fail "the installed program's result differs"
[ "$(head -c 8 "$work/result.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the installed program drew no PNG picture"
grep -qF "$version" <<<"$("$program" --version)" || fail "--version does not give $version"

# man finds the package's page, and the page renders.
grep -qx /usr/share/man/man1/orvane-convert.1.gz <<<"$(man -a -w orvane-convert 2>/dev/null)" ||
  fail "man does not find /usr/share/man/man1/orvane-convert.1.gz"
LC_ALL=C.UTF-8 MANWIDTH=80 man orvane-convert 2>"$work/man.err" >"$work/man.txt" ||
  fail "man orvane-convert failed: $(cat "$work/man.err")"
grep -q 'orvane-convert - convert far-field tables' "$work/man.txt" ||
  fail "man orvane-convert does not show the page's NAME line"

# bash-completion loads the installed completion on the first Tab, as a shell does.
completion=$(PATH=/usr/bin:/bin bash -c '
  source "$1/tests/e2e/completion_lib.sh"
  completion_load
  _completion_loader orvane-convert
  complete -p orvane-convert
  completed_words "orvane-convert --plot=" | tr "\n" " "' _ "$source_dir" 2>&1) || true
[ "$completion" = $'complete -F _orvane_convert orvane-convert\npdf png svg ' ] ||
  fail "the installed completion gives: $completion"

# The dependency closure apt installs from (Depends and Recommends, followed through every
# package, installed or not): X libraries by Cairo are fine; no GL, GLUT, GLEW, OpenAL or sound
# stack. The same patterns find each kind in the window program's dependencies, so they are not
# blind.
closure() {
  apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "$@" | grep -v '^ ' | tr -d '<>' | sort -u
}
declare -A forbidden=(
  [GL]='^(libgl[0-9]|libgl1-|libglx|libglapi|libopengl|libegl|libgles|libglvnd|libgbm|mesa-)'
  [GLUT]='^(freeglut|libglut)'
  [GLEW]='^libglew'
  [OpenAL]='^libopenal'
  [sound]='^(libpulse|pulseaudio|pipewire|libpipewire|libasound|libjack|jackd|libsndio)'
)
closure orvane-convert >"$work/closure"
for recommended in libcairo2 libpangocairo-1.0-0; do
  grep -qx "$recommended" "$work/closure" ||
    fail "the closure does not follow the recommended $recommended"
done
echo "package: dependency closure of orvane-convert: $(wc -l <"$work/closure") packages"
mapfile -t window_libraries < <(sed 's/ ([^)]*)//g; s/ *|[^,]*//g; s/, /\n/g' <<<"$window_depends")
closure "${window_libraries[@]}" >"$work/window.closure"
for kind in "${!forbidden[@]}"; do
  found=$(grep -E "${forbidden[$kind]}" "$work/closure" | tr '\n' ' ') || true
  [ -z "$found" ] || fail "orvane-convert's dependency closure holds $kind packages: $found"
  grep -qE "${forbidden[$kind]}" "$work/window.closure" ||
    fail "the $kind pattern finds nothing in the window program's dependencies"
done

apt_get purge --autoremove orvane-convert >"$work/purge.log" 2>&1 ||
  fail "apt-get purge failed: $(tail -n 20 "$work/purge.log")"
installed=
tail -c +$((dpkg_log_start + 1)) "$dpkg_log" 2>/dev/null |
  awk '$3 ~ /^(install|upgrade|remove|purge)$/ { sub(/:.*/, "", $4); print $4 }' | sort -u |
  comm -23 - "$work/ours" >"$work/others"
if [ -s "$work/others" ]; then
  echo "package: packages changed meanwhile by another program, left out: $(tr '\n' ' ' <"$work/others")"
fi
mapfile -t others <"$work/others"
for other in "${others[@]}"; do
  dpkg -L "$other" 2>/dev/null || true
  cat "$work/lists/$other.list" "$work/lists/$other":*.list 2>/dev/null || true
done | sort -u >"$work/others.files"
# The lines of a diff of two sorted lists that are not in the sorted list $3.
changed_lines() {
  diff "$1" "$2" | sed -n 's/^[<>] //p' | sort -u | comm -23 - "$3"
}
installed_packages >"$work/packages.after"
changed_lines "$work/packages.before" "$work/packages.after" "$work/others" >"$work/packages.diff"
[ ! -s "$work/packages.diff" ] ||
  fail "installed packages before and after differ: $(tr '\n' ' ' <"$work/packages.diff")"
usr_files >"$work/usr.after"
changed_lines "$work/usr.before" "$work/usr.after" "$work/others.files" >"$work/usr.diff"
[ ! -s "$work/usr.diff" ] ||
  fail "/usr before and after differ in:"$'\n'"$(head -n 40 "$work/usr.diff")"
finish
