#!/usr/bin/env bash
# Installs what is missing, builds Orvane and runs the whole test suite: the in-process tests,
# the end-to-end scenarios under Xvfb, then the in-process tests again under ThreadSanitizer and
# under AddressSanitizer with UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
"$source_dir/scripts/setup.sh" test

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# No machine here needs a sound card: OpenAL Soft writes the beeps to a WAV file instead.
audio_dir=$(mktemp -d)
trap 'rm -rf "$audio_dir"' EXIT
printf '[general]\ndrivers=wave\n[wave]\nfile=%s/beeps.wav\n' "$audio_dir" >"$audio_dir/alsoft.conf"
export ALSOFT_CONF="$audio_dir/alsoft.conf"

status=0
run_pass() {
  local preset=$1 label=$2 target=$3
  shift 3
  echo "=== $preset: build"
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" --target "$target"
  echo "=== $preset: tests labelled $label"
  ctest --test-dir "build/$preset" -L "$label" -j"$jobs" --timeout 600 || status=1
}

# Compiled with Debian's flags, as the packages are: the packages' test then makes them with
# CPack from this build, the programs every other test ran, instead of building them again.
mapfile -t debian_flags < <("$source_dir/scripts/debian_flags.sh")
run_pass ci 'unit|e2e' all "${debian_flags[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$source_dir/tests/tsan.supp" \
  run_pass tsan unit unit_tests
# The tests compare the programs' standard error whole: LeakSanitizer's table of the fontconfig
# leaks it suppressed, printed at exit, is not the program's.
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp print_suppressions=0" \
  run_pass asan unit unit_tests
echo "=== fuzz smoke"
"$source_dir/tests/fuzz/run_fuzz.sh" 20 "$source_dir/build/fuzz" || status=1
exit $status
