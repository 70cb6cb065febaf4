# A private PulseAudio server with a null sink named "orvane", for the scenarios and benchmarks
# that play through a real sound server; source it after tests/e2e/lib.sh and call pulse_init
# after e2e_init. It is not a scenario itself.
#
#   pulse_init                     # runtime folder, client settings, OpenAL Soft's pulse backend
#   pulse_start [awake]            # the server; its sink suspends after 1 s without a stream
#                                  # unless "awake" is given
#   keeper_start                   # silence into the sink, which keeps it awake
#   record_start FILE; ...; record_stop   # the sink's monitor, raw 16-bit stereo at 44,100 Hz
#   record_until_tones N           # waits until the recording holds N tones, the last one ended
#   pulse_kill                     # the server and its clients' tools end
# Everything started here is ended on exit.

PULSE_PID=
PAREC_PID=
RECORD_FILE=
KEEPER_PID=

pulse_init() {
  pulse_dir=$E2E_WORK/pulse
  mkdir -p "$pulse_dir/home"
  export XDG_RUNTIME_DIR=$pulse_dir PULSE_RUNTIME_PATH=$pulse_dir/runtime
  export PULSE_STATE_PATH=$pulse_dir/state HOME=$pulse_dir/home
  export PULSE_SERVER=unix:$pulse_dir/native
  # Generous buffering: on a busy machine a short one underruns, and PulseAudio then drops what
  # arrives late, which would cut a tone the program sent whole.
  printf '[general]\ndrivers=pulse\nperiod_size=4096\nperiods=3\n' >"$E2E_WORK/alsoft.conf"
  export ALSOFT_CONF=$E2E_WORK/alsoft.conf
  # set +e: under errexit the "(exit $status)" of a failed scenario would end the trap before
  # e2e_cleanup, leaving the program and its X server running.
  trap 'status=$?; set +e; pulse_stop_tools; (exit $status); e2e_cleanup' EXIT
}

pulse_stop_tools() {
  local pid
  for pid in $PAREC_PID $KEEPER_PID $PULSE_PID; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Runs as any user: -n loads no default configuration, only the modules named here; the socket
# accepts clients without a cookie. "pulse_start awake": a sink that never suspends.
pulse_start() {
  local suspend=(-L "module-suspend-on-idle timeout=1")
  [ "${1:-}" != awake ] || suspend=()
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --log-target=stderr \
    -L "module-null-sink sink_name=orvane rate=44100" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    "${suspend[@]}" >>"$E2E_WORK/pulse.log" 2>&1 &
  PULSE_PID=$!
  e2e_poll pactl info >/dev/null 2>&1 || e2e_fail "PulseAudio did not start: $(tail -n 5 "$E2E_WORK/pulse.log")"
}

pulse_kill() {
  kill -KILL "$PULSE_PID"
  wait "$PULSE_PID" 2>/dev/null || true
  PULSE_PID=
  for pid in $PAREC_PID $KEEPER_PID; do wait "$pid" 2>/dev/null || true; done
  PAREC_PID= KEEPER_PID=
}

# Silence played into the sink keeps it awake, so that a recording does not depend on the sink
# waking up.
keeper_start() {
  perl -e 'print "\0" x 17640 while 1' |
    pacat --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 2>/dev/null &
  KEEPER_PID=$!
}

record_start() {
  RECORD_FILE=$1
  parec -d orvane.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    >"$1" 2>>"$E2E_WORK/parec.err" &
  PAREC_PID=$!
  e2e_poll recording_attached || e2e_fail "parec did not attach to the monitor"
}
recording_attached() { pactl list short source-outputs | grep -q .; }

record_stop() {
  kill -INT "$PAREC_PID" 2>/dev/null || true
  wait "$PAREC_PID" 2>/dev/null || true
  PAREC_PID=
}


# Waits (E2E_TIMEOUT) until the recording holds at least N tones and a fifth of a second of
# something else after the last one, so that stopping the recording cuts no tone still playing.
record_until_tones() {
  e2e_poll recorded_tones "$1" || true
}
recorded_tones() {
  local seconds
  seconds=$(($(stat -c %s "$RECORD_FILE") / 4))
  "$E2E_BUILD/tools/wav_analyze" --raw 44100 2 "$RECORD_FILE" 2>/dev/null |
    awk -v want="$1" -v frames="$seconds" '$1 == "tones" { found = $2 }
      $1 == "tone" { end = $4 + $6 }
      END { exit !(found >= want && end + 0.2 <= frames / 44100) }'
}
