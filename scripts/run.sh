#!/usr/bin/env bash
# Installs what is missing, builds Orvane and starts it. The result file is written to the
# folder this command is started from (the program's working folder).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/scripts/setup.sh"
cmake --preset default -S "$source_dir" >/dev/null
cmake --build "$source_dir/build/default" --target orvane -j"$(nproc)"
exec "$source_dir/build/default/app/orvane" "$@"
