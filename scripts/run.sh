#!/usr/bin/env bash
# Installs what is missing, builds Orvane and starts it. The result file is written to the
# folder this command is started from (the program's working folder).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/scripts/setup.sh"
build_dir=$source_dir/build/run
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
status=0
"$build_dir/orvane/orvane" "$@" || status=$?
if [ "$status" = 111 ] || [ "$status" = 222 ]; then
  echo "No audio output could be used: see \"Running without a sound card\" in $source_dir/README.md" >&2
fi
exit "$status"
