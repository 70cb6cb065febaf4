#!/usr/bin/env bash
# include_layers.sh must fail on every include that crosses the layers and pass every one that
# does not: each case adds one include to a small tree of the five folders and runs the check
# there (include_layers runs it on the real tree).
set -uo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in support conversion orvane-convert console orvane; do
  mkdir -p "$work/$folder/room"
  # An include of its own folder, one in a room, and one without a folder, which all pass.
  printf '#include "%s/own.h"\n#include "local.h"\n' "$folder" >"$work/$folder/own.cpp"
  printf '#include "%s/room/own.h"\n' "$folder" >"$work/$folder/room/own.h"
done
cp "$source_dir/tests/include_layers.sh" "$work/"

# folder the include is added to | the include | pass or fail
cases=(
  "support|#include \"support/text.h\"|pass"
  "support|#include \"conversion/value_table.h\"|fail"
  "support|#include \"orvane-convert/batch_options.h\"|fail"
  "support|#include \"console/run_end.h\"|fail"
  "support|#include \"orvane/conversion_driver.h\"|fail"
  "conversion|#include \"support/text.h\"|pass"
  "conversion|#include \"conversion/value_table.h\"|pass"
  "conversion|#include \"orvane-convert/batch_options.h\"|fail"
  "conversion|#include \"console/run_end.h\"|fail"
  "conversion|#include \"orvane/conversion_driver.h\"|fail"
  "orvane-convert|#include \"support/text.h\"|pass"
  "orvane-convert|#include \"conversion/value_table.h\"|pass"
  "orvane-convert|#include \"orvane-convert/batch_options.h\"|pass"
  "orvane-convert|#include \"console/run_end.h\"|fail"
  "orvane-convert|#include \"orvane/conversion_driver.h\"|fail"
  "console|#include \"support/text.h\"|pass"
  "console|#include \"conversion/value_table.h\"|fail"
  "console|#include \"orvane-convert/batch_options.h\"|fail"
  "console|#include \"console/run_end.h\"|pass"
  "console|#include \"orvane/conversion_driver.h\"|fail"
  "orvane|#include \"support/text.h\"|pass"
  "orvane|#include \"conversion/value_table.h\"|pass"
  "orvane|#include \"orvane-convert/batch_options.h\"|fail"
  "orvane|#include \"console/run_end.h\"|pass"
  "orvane|#include \"orvane/conversion_driver.h\"|pass"
  # A folder whose name only begins like an allowed one.
  "conversion|#include \"support-extra/text.h\"|fail"
  # Platform headers: console/ alone.
  "console|#include <X11/Xlib.h>|pass"
  "support|#include <X11/Xlib.h>|fail"
  "conversion|#include <GL/gl.h>|fail"
  "orvane-convert|#include <AL/al.h>|fail"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r folder include expected <<<"$entry"
  file="$work/$folder/room/injected_include.h"
  printf '%s\n' "$include" >"$file"
  if output=$(bash "$work/include_layers.sh" "$work" 2>&1); then got=pass; else got=fail; fi
  rm -f "$file"
  if [ "$got" != "$expected" ]; then
    echo "$folder/ with $include: the check gave $got, expected $expected" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
done
if ! bash "$work/include_layers.sh" "$work" >/dev/null; then
  echo "the tree without an injected include fails the check" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "include_layers_cases: $failures cases wrong" >&2; exit 1; }
echo "include_layers_cases: ${#cases[@]} cases as expected"
