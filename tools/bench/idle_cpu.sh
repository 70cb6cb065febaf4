#!/usr/bin/env bash
# The cost of an idle console: the demo program shows its finished, unchanging screen under Xvfb
# with the silent audio output, and its CPU time over CPU_SECONDS (default 20) is printed per
# thread and as a share of one core. The target is under 1 %. When the demo reports how many
# frames it published, that number is printed too.
#
#   tools/bench/idle_cpu.sh [BUILD_DIR]       (default: $ORVANE_BUILD, else build/default)
set -euo pipefail
source "$(dirname "$0")/silent_window.sh" "${1:-}"
e2e_start "$E2E_BUILD/tools/console_demo"
e2e_wait_row 23 '^ Filler line 17 *$'
cpu_measure "idle console"

e2e_close_window
e2e_wait_exit
frames=$(grep -Ehio 'frames published[: =]+[0-9]+' "$E2E_WORK/program.out" "$E2E_WORK/program.err" |
  grep -Eo '[0-9]+$' | tail -n 1) || true
if [ -n "$frames" ]; then
  echo "frames published: $frames"
else
  echo "frames published: not reported by the demo"
fi
[ "$E2E_STATUS" = 0 ] || e2e_fail "the demo ended with status $E2E_STATUS after the close button"
