#!/usr/bin/env bash
# The beep through the real audio output, written to a WAV file by OpenAL Soft's file output:
# two beeps in a row must give two separate tones of about 0.199 s at 783.99 Hz, one after the
# other; with a rest in between the file still holds both. With no audio output that works, the
# audio start-up must end the process with status 111 and say why on stderr, and on a machine
# without a sound card that reason is all stderr shows unless the user asks OpenAL Soft for its
# log.
set -euo pipefail
build=${ORVANE_BUILD:?ORVANE_BUILD must name the build folder}
probe=$build/tools/beep_probe
analyze=$build/tools/wav_analyze
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ALSOFT_DRIVERS

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$work/beeps.wav" >"$work/wave.conf"
ALSOFT_CONF=$work/wave.conf "$probe" || fail "the probe ended with status $?"
"$analyze" "$work/beeps.wav" >"$work/analysis.txt" || fail "the WAV file could not be analysed"
cat "$work/analysis.txt"

tones=$(awk '$1 == "tones" { print $2 }' "$work/analysis.txt")
[ "$tones" = 2 ] || fail "expected 2 tones, found ${tones:-none}"
# Each tone: 8,776 frames (0.199 s) give or take the quiet frames at its ends; 783.99 Hz within
# 1 Hz; clearly audible.
awk '$1 == "tone" {
  if ($6 < 0.196 || $6 > 0.202) { printf "tone %s lasts %s s\n", $2, $6; bad = 1 }
  if ($8 < 782.99 || $8 > 784.99) { printf "tone %s is at %s Hz\n", $2, $8; bad = 1 }
  if ($10 < 0.3) { printf "tone %s peaks at only %s of full scale\n", $2, $10; bad = 1 }
} END { exit bad }' "$work/analysis.txt" || fail "a tone is off"
# The second tone starts after the first has ended: two beeps are never mixed into one. How far
# apart they start (Beep waits 0.25 s) is timed by tools/bench/beep_gap.sh, since a busy machine
# moves it.
awk '$1 == "tone" { start[$2] = $4; length_[$2] = $6 } END {
  printf "the second tone starts %.3f s after the first\n", start[2] - start[1]
  exit !(start[2] >= start[1] + length_[1])
}' "$work/analysis.txt" || fail "the second tone starts before the first has ended"

# With a rest between the beeps (the output rests a second after a tone) the file output is
# never paused: paused and resumed, OpenAL Soft's WAV writer goes on over its own header, and
# the second tone would be lost in a file that is no longer a WAV file.
ALSOFT_CONF=$work/wave.conf "$probe" 1.5 || fail "the probe with a rest ended with status $?"
"$analyze" "$work/beeps.wav" >"$work/rested.txt" || fail "after a rest the WAV file could not be analysed"
tones=$(awk '$1 == "tones" { print $2 }' "$work/rested.txt")
[ "$tones" = 2 ] || fail "after a rest the WAV file holds ${tones:-no} tones, not 2: $(cat "$work/rested.txt")"
echo "after a rest the WAV file still holds both tones"

printf '[general]\ndrivers=nonexistent\n' >"$work/none.conf"
status=0
ALSOFT_CONF=$work/none.conf "$probe" 2>"$work/none.err" || status=$?
[ "$status" = 111 ] || fail "with no audio output the probe ended with status $status, not 111"
grep -q '^orvane: no audio output device could be opened$' "$work/none.err" ||
  fail "with no audio output the reason is missing on stderr: $(cat "$work/none.err")"
echo "no audio output: status 111 with the reason on stderr"

# A machine without a sound card as ALSA sees it: a configuration that defines no device.
printf '[general]\ndrivers=alsa\n' >"$work/alsa.conf"
: >"$work/asound.conf"
no_card() {
  ALSA_CONFIG_PATH=$work/asound.conf ALSOFT_CONF=$work/alsa.conf "$probe" 2>"$work/$1.err" || status=$?
}
status=0
no_card quiet
[ "$status" = 111 ] || fail "without a sound card the probe ended with status $status, not 111"
[ "$(cat "$work/quiet.err")" = "orvane: no audio output device could be opened" ] ||
  fail "without a sound card stderr holds more than the reason: $(cat "$work/quiet.err")"
status=0
ALSOFT_LOGLEVEL=1 no_card logged
grep -q '^orvane: no audio output device could be opened$' "$work/logged.err" &&
  [ "$(wc -l <"$work/logged.err")" -gt 1 ] ||
  fail "with ALSOFT_LOGLEVEL=1 the libraries' reports or the reason are missing: $(cat "$work/logged.err")"
echo "without a sound card: the reason alone on stderr, the libraries' $(($(wc -l <"$work/logged.err") - 1)) lines only with ALSOFT_LOGLEVEL"
