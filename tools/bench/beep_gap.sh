#!/usr/bin/env bash
# How far apart two beeps in a row start, through OpenAL Soft's WAV file output: Beep waits
# 0.25 s, and the second tone also queues behind the first one's last block (padded with silence
# to 4,096 frames), so about 0.28 s is expected; the target is at most 0.32 s.
#
#   tools/bench/beep_gap.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=${1:?usage: beep_gap.sh BUILD_FOLDER [RUNS]}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ALSOFT_DRIVERS
printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$work/beeps.wav" >"$work/wave.conf"
for run in $(seq "$runs"); do
  ALSOFT_CONF=$work/wave.conf "$build/tools/beep_probe"
  "$build/tools/wav_analyze" "$work/beeps.wav" >"$work/analysis.txt"
  awk -v run="$run" '$1 == "tone" { start[$2] = $4 } END {
    printf "run %d: the second tone starts %.3f s after the first (target at most 0.320 s)\n",
      run, start[2] - start[1] }' "$work/analysis.txt"
done
