# The setup of the benchmarks that measure a window program's CPU while it waits (idle_cpu.sh,
# pause_cpu.sh); source it with the benchmark's build folder argument, it is not a benchmark
# itself:
#
#   source "$(dirname "$0")/silent_window.sh" "${1:-}"
#
# Takes the build folder (the argument, else $ORVANE_BUILD, else build/default), sources
# tests/e2e/lib.sh and cpu_usage.sh, and starts a private Xvfb with OpenAL Soft's null output.

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ORVANE_BUILD=${1:-${ORVANE_BUILD:-$source_dir/build/default}}
export ORVANE_SOURCE=$source_dir
source "$source_dir/tests/e2e/lib.sh"
source "$source_dir/tools/bench/cpu_usage.sh"

e2e_init
cpu_silent_audio
e2e_start_xvfb
