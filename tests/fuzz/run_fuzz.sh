#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each one from its seed corpus for a bounded time. Exits non-zero when any target reports
# a finding (a crash, a failed check, a hang, a leak or a sanitizer report); the input that
# caused it is kept in the build folder under fuzz-findings/.
#
#   tests/fuzz/run_fuzz.sh [seconds per target, default 20] [build folder, default build/fuzz]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
build_dir=${2:-$source_dir/build/fuzz}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

configure=(-S "$source_dir" -B "$build_dir" -DORVANE_FUZZ=ON)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  configure+=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build_dir" --target fuzz -j"$jobs"

findings="$build_dir/fuzz-findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

passed=0
failed=0
for source in "$source_dir"/tests/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  program="$build_dir/tests/fuzz/$target"
  seeds="$source_dir/tests/fuzz/corpus/$target"
  if [ ! -x "$program" ]; then
    echo "=== fuzz $target: no program $program"
    failed=$((failed + 1))
    continue
  fi
  echo "=== fuzz $target: ${seconds} s"
  # New inputs go to a scratch folder: the committed seeds stay as they are.
  mkdir -p "$work/$target"
  corpora=("$work/$target")
  [ -d "$seeds" ] && corpora+=("$seeds")
  if ! "$program" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "${corpora[@]}" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "=== fuzz $target: FINDING (input kept under $findings)"
    failed=$((failed + 1))
  else
    grep -E '^Done ' "$work/$target.log" || true
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
