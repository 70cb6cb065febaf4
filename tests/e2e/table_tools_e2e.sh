#!/usr/bin/env bash
# The awk baseline of the benchmarks must write what the expected-result builder writes, for
# both table layouts, both marks and the table variants the scenarios use.
set -euo pipefail
: "${ORVANE_BUILD:?the build folder}" "${ORVANE_SOURCE:?the source folder}"
exec bash "$ORVANE_SOURCE/tools/bench/awk_baseline.sh" --self-test "$ORVANE_BUILD"
