#!/usr/bin/env bash
# The cost of the conversion program while it waits for the user, under Xvfb with the silent
# audio output: its CPU time over CPU_SECONDS (default 20) per thread and as a share of one core,
# first at the input prompt (blinking cursor; the line editor polls every 10 ms), then at a
# continue notice's "Press any key to continue!" pause (an empty name answered with Enter), where
# the driver polls for a key back to back. The target is under 1 % of one core for each.
#
#   tools/bench/pause_cpu.sh [BUILD_DIR]       (default: $ORVANE_BUILD, else build/default)
set -euo pipefail
source "$(dirname "$0")/silent_window.sh" "${1:-}"
cd "$E2E_WORK"
e2e_start "$E2E_BUILD/orvane/orvane"
e2e_wait_row 10 "^ Enter FFTab's file name"
cpu_measure "input prompt"

e2e_key Return
e2e_wait_row 14 '^ Press any key to continue! *$'
cpu_measure "continue notice's pause"

e2e_close_window
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the program ended with status $E2E_STATUS after the close button"
