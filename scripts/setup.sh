#!/usr/bin/env bash
# Installs the Debian packages Orvane needs, when any is missing. Works as root or through sudo on
# a fresh Debian 12 machine.
#
#   scripts/setup.sh        what building and running the two programs needs
#   scripts/setup.sh test   that, and what the test suite and the benchmarks add
#   scripts/setup.sh package  what building and running needs, and what making the Debian
#                           packages adds (scripts/package.sh)
#   scripts/setup.sh convert  what building and testing orvane-convert alone needs
#                           (cmake -DORVANE_WINDOW=OFF): no X, GL or OpenAL package
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  freeglut3-dev libglew-dev libgl-dev libx11-dev libxkbcommon-dev libopenal-dev libopenal1
  # OpenAL Soft's ways to a desktop sound server and to a sound card, only recommended by it
  libpulse0 libasound2
  # orvane-convert's pictures: Cairo, Pango (which sets their text), libpng (which writes the
  # PNG), and the font of their text
  libcairo2-dev libpango1.0-dev libpng-dev fonts-urw-base35
)
# CPack's Debian packages: dpkg-shlibdeps works out their dependencies, after file finds the
# programs among the packaged files.
package_packages=(dpkg-dev file)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils xauth wmctrl openbox i3-wm
  pulseaudio pulseaudio-utils
  nec2c python3-numpy desktop-file-utils libxml2-utils man-db console-data
  clang libclang-rt-14-dev time
  # the picture tests render SVG and PDF, read a PDF's text and check an SVG's XML; they name a
  # table in CJK and with a check mark, which Nimbus Sans lacks and these faces have
  librsvg2-bin poppler-utils fonts-wqy-zenhei fonts-dejavu-core
  # the packages' test checks them, and the converter's completion calls bash-completion's helpers
  lintian bash-completion
  # the converter's test compresses inputs with each compressor it tells apart
  bzip2 xz-utils zstd
  # the benchmark of a sweep spread by GNU parallel
  parallel
  # the report's test loads the page in a real browser and parses it as HTML5
  chromium python3-html5lib
)

convert_packages=(
  build-essential cmake pkg-config libcairo2-dev libpango1.0-dev libpng-dev fonts-urw-base35
  libgtest-dev libgmock-dev libbenchmark-dev nec2c python3-numpy man-db time librsvg2-bin
  poppler-utils fonts-wqy-zenhei fonts-dejavu-core bash-completion libxml2-utils chromium
  python3-html5lib bzip2 xz-utils zstd
)

case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  convert) packages=("${convert_packages[@]}") ;;
  *) echo "usage: $0 [run|test|package|convert]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "${missing[@]}"
