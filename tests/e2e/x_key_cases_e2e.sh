#!/usr/bin/env bash
# The key-case table the keyboard is tested with (tests/console/input/x_key_cases.txt) holds the events X really
# delivers: every combination is pressed again with xdotool under a fresh Xvfb, xev reports the
# events, and they must be the recorded ones.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_xvfb
cases=$E2E_SOURCE/tests/console/input/x_key_cases.txt
"$E2E_SOURCE/tools/record_x_keys.sh" "$cases" >"$E2E_WORK/recorded.txt" ||
  e2e_fail "the combinations could not be recorded"
if ! diff -u "$cases" "$E2E_WORK/recorded.txt" >"$E2E_WORK/differences.txt"; then
  cat "$E2E_WORK/differences.txt" >&2
  e2e_fail "X delivers these combinations differently from the table"
fi
echo "X delivers all $(grep -c ' | ' "$cases") recorded combinations as the table has them"
