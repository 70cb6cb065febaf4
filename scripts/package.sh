#!/usr/bin/env bash
# Makes the Debian packages orvane-convert and orvane with CPack from one Release build, compiled
# with Debian's own flags (dpkg-buildflags: stack protector, fortified functions, read-only
# relocations bound at start). Installs what is missing first, as root or through sudo.
#
#   scripts/package.sh [BUILD_DIR]   build in BUILD_DIR (default build/package), where the two
#                                    .deb files are left
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$source_dir/build/package}")
"$source_dir/scripts/setup.sh" package
# dpkg-buildflags maps the working folder out of the debugging paths: the source's.
cd "$source_dir"

mapfile -t debian_flags < <("$source_dir/scripts/debian_flags.sh")
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "${debian_flags[@]}" >/dev/null
rm -f "$build_dir"/*.deb
cmake --build "$build_dir" -j"$(nproc)" --target package
ls "$build_dir"/*.deb
