#!/usr/bin/env bash
# The folders depend one way: support/ <- conversion/ <- orvane-convert/, and
# support/ <- console/ <- orvane/ (which also uses conversion/). Fails on any include of ours that
# points upward or sideways, and on an X, GL or OpenAL header in support/ or conversion/.
set -euo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$source_dir"
declare -A allowed=(
  [support]="support"
  [conversion]="conversion support"
  [orvane-convert]="orvane-convert conversion support"
  [console]="console support"
  [orvane]="orvane console conversion support"
)
failures=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line include; do
    [[ $include =~ ^#include\ \"([^/\"]*)/ ]] || continue
    target=${BASH_REMATCH[1]}
    # Whole folder names: "orvane" is not "orvane-convert".
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$file:$line: $folder/ may not include $target/: $include" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -rn '^#include "' "$folder" --include='*.h' --include='*.cpp' || true)
done
while IFS= read -r hit; do
  echo "$hit: a platform header outside console/" >&2
  failures=$((failures + 1))
done < <(grep -rnE '^#include <(X11|GL|AL)/' support conversion orvane-convert || true)
[ "$failures" -eq 0 ] || { echo "include_layers: $failures includes cross the layers" >&2; exit 1; }
echo "include_layers: every include points down"
