#!/usr/bin/env bash
# Records what X delivers for every case of a key-case table and prints the table with its events
# column replaced by the recording:
#
#   DISPLAY=:5 tools/record_x_keys.sh tests/console/input/x_key_cases.txt > new_cases.txt
#
# Needs an X server without a window manager (Xvfb), xev and xdotool. xev reports the events of
# a probe window; a second window ($OTHER in a case) can take the focus away from it ($PROBE).
# All cases run in one xdotool call, each followed by the Menu key, whose release ends the case
# in xev's report. A case must leave Caps Lock and Num Lock as it found them (off).
#
# An event is written P (press) or R (release) : keycode : keysym : state as X reported them, or F
# when the probe lost the keyboard focus.
set -euo pipefail

cases=${1:?usage: record_x_keys.sh CASES_FILE}
: "${DISPLAY:?DISPLAY must name an X server}"
timeout_s=${RECORD_TIMEOUT:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/record-x-keys.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

xev -event keyboard -event focus -name orvane-key-probe >"$work/probe.log" 2>&1 &
pids+=($!)
xev -event keyboard -name orvane-key-other >"$work/other.log" 2>&1 &
pids+=($!)
probe=$(timeout 10 xdotool search --sync --name '^orvane-key-probe$' | head -n 1)
other=$(timeout 10 xdotool search --sync --name '^orvane-key-other$' | head -n 1)
# The pointer away from both windows, so that key events go to the focus window itself.
xdotool mousemove 1000 700
xdotool windowfocus --sync "$probe"
sleep 0.2
start=$(wc -l <"$work/probe.log")

commands=()
count=0
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  keys=${line%% | *}
  keys=${keys//\$OTHER/$other}
  keys=${keys//\$PROBE/$probe}
  read -ra words <<<"$keys"
  commands+=("${words[@]}" key Menu)
  count=$((count + 1))
done <"$cases"
xdotool "${commands[@]}"

menu_releases() {
  tail -n +"$((start + 1))" "$work/probe.log" |
    grep -A2 '^KeyRelease event' | grep -c 'keysym 0xff67, Menu)' || true
}
deadline=$((SECONDS + timeout_s))
until [ "$(menu_releases)" -ge "$count" ]; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "record_x_keys: xev reported $(menu_releases) of $count cases" >&2
    exit 1
  fi
  sleep 0.2
done

# One line of events per case.
tail -n +"$((start + 1))" "$work/probe.log" | awk '
  /^KeyPress event/ { kind = "P"; next }
  /^KeyRelease event/ { kind = "R"; next }
  /^FocusOut event/ { events = events " F"; next }
  kind != "" && /state 0x/ {
    match($0, /state 0x[0-9a-f]+/); state = substr($0, RSTART + 6, RLENGTH - 6)
    match($0, /keycode [0-9]+/); keycode = substr($0, RSTART + 8, RLENGTH - 8)
    match($0, /keysym 0x[0-9a-f]+, [^)]+\)/); keysym = substr($0, RSTART, RLENGTH - 1)
    sub(/^keysym 0x[0-9a-f]+, /, "", keysym)
    if (keysym == "Menu") {
      if (kind == "R") { print substr(events, 2); events = "" }
    } else {
      events = events " " kind ":" keycode ":" keysym ":" state
    }
    kind = ""
  }
' >"$work/events.txt"

awk -v recorded="$work/events.txt" '
  /^#/ || /^$/ { print; next }
  {
    if ((getline events < recorded) <= 0) events = "?"
    n = split($0, columns, / \| /)
    print columns[1] " | " columns[2] " | " events
  }
' "$cases"
