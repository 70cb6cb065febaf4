# Shared steps of the end-to-end scenarios; source it, it is not a scenario itself.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init                                   # temp folder, audio to a WAV file, cleanup trap
#   e2e_start_xvfb                             # a private X server; sets DISPLAY
#   e2e_start "$E2E_BUILD/orvane"              # runs the program and finds its window
#   e2e_wait_row 5 'Name of the table'         # reads the window until row 5 matches
#   e2e_type 'table.txt'; e2e_key Return
#   [ "$(e2e_row 7)" = ' ...' ] || e2e_fail 'row 7 is wrong'
#
# The window is read back through tools/screen_reader: e2e_read_screen leaves the 25 text lines
# and the 25 attribute lines (two hex digits a cell: background, then foreground, '-' for the
# unknown foreground of a blank cell) in $E2E_SCREEN. Everything started here is ended on exit.

E2E_BUILD=${ORVANE_BUILD:?ORVANE_BUILD must name the build folder}
E2E_SOURCE=${ORVANE_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
E2E_READER=$E2E_BUILD/tools/screen_reader
E2E_TIMEOUT=${E2E_TIMEOUT:-20}  # seconds for any one wait
E2E_WORK=
E2E_SCREEN=
E2E_XVFB_PID=
E2E_WM_PID=
E2E_PID=
E2E_WINDOW=
E2E_STATUS=

e2e_init() {
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvane-e2e.XXXXXX")
  E2E_SCREEN=$E2E_WORK/screen.txt
  trap e2e_cleanup EXIT
  # No sound card is needed: OpenAL Soft writes what it plays to a WAV file.
  unset ALSOFT_DRIVERS
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$E2E_WORK/sound.wav" >"$E2E_WORK/alsoft.conf"
  export ALSOFT_CONF=$E2E_WORK/alsoft.conf
}

e2e_cleanup() {
  local status=$? pid
  for pid in $E2E_PID $E2E_WM_PID $E2E_XVFB_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$E2E_WORK" ]; then rm -rf "$E2E_WORK"; fi
  exit "$status"
}

# Prints the reason, the program's output and the last screen read, and ends the scenario.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_WORK/program.err" ]; then
    echo "--- program stderr:" >&2
    tail -n 20 "$E2E_WORK/program.err" >&2
  fi
  if [ -s "$E2E_SCREEN" ]; then
    echo "--- last screen read:" >&2
    sed -n '1,25p' "$E2E_SCREEN" >&2
  fi
  exit 1
}

# Runs "$@" every 0.1 s until it succeeds; fails after E2E_TIMEOUT seconds.
e2e_poll() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# A private X server on a display number it picks itself, so parallel scenarios never collide.
# -noreset: by default the server resets whenever its last client leaves (a poll's xdotool, an
# ended program), and a program connecting during the reset fails to open the display.
e2e_start_xvfb() {
  local number_file=$E2E_WORK/display
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$number_file" \
    >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  e2e_poll test -s "$number_file" || e2e_fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
  export DISPLAY=:$(head -n 1 "$number_file")
}

# A window manager on the private X server ("$@" is its command line, output to wm.log); ready
# once it has announced itself on the root window.
e2e_start_wm() {
  "$@" >"$E2E_WORK/wm.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_poll e2e_wm_ready || e2e_fail "the window manager did not start: $(cat "$E2E_WORK/wm.log")"
}
e2e_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# A window's client area on the screen as "X Y WIDTH HEIGHT" (under a window manager too).
e2e_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# Reads a grid of COLUMNSxROWS cells at pixel X,Y of the whole screen (what is really on top
# there, unlike a window's own picture) into $E2E_WORK/cells.txt.
e2e_read_screen_cells() {
  xwd -silent -root -out "$E2E_WORK/root.xwd" 2>"$E2E_WORK/xwd.err" || return 1
  "$E2E_READER" --at "$1,$2" --cells "$3" "$E2E_WORK/root.xwd" >"$E2E_WORK/cells.txt" \
    2>"$E2E_WORK/reader.err"
}

# Starts a program (stdout and stderr to files in the work folder) and finds its window.
e2e_start() {
  "$@" >"$E2E_WORK/program.out" 2>"$E2E_WORK/program.err" &
  E2E_PID=$!
  E2E_STATUS=
  e2e_poll e2e_find_window || e2e_fail "no window appeared for $1"
  # Put the whole window on the screen: xwd only dumps the part that is on it.
  xdotool windowmove --sync "$E2E_WINDOW" 32 32 >/dev/null 2>&1 || true
  e2e_poll e2e_window_at 32 32 || e2e_fail "the window could not be moved on screen"
}

# The windows carry _NET_WM_PID once they are mapped; until then (or for a program that does not
# set it) the one visible top-level window with a name on this private X server is taken.
e2e_find_window() {
  e2e_running || e2e_fail "the program ended with status $E2E_STATUS before its window appeared"
  local found
  found=$(xdotool search --pid "$E2E_PID" 2>/dev/null | head -n 1) || true
  [ -n "$found" ] || found=$(xdotool search --onlyvisible --maxdepth 1 --name '.' 2>/dev/null |
    head -n 1) || true
  [ -n "$found" ] || return 1
  E2E_WINDOW=$found
}

e2e_window_at() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ]
}

# True while the program runs; once it has ended, E2E_STATUS holds its exit status.
e2e_running() {
  [ -z "$E2E_STATUS" ] || return 1
  kill -0 "$E2E_PID" 2>/dev/null && return 0
  E2E_STATUS=0
  wait "$E2E_PID" || E2E_STATUS=$?
  E2E_PID=
  return 1
}

# Waits for the program to end; its exit status is then in E2E_STATUS. (Not in a $(...): the
# program is a child of this shell, not of a subshell.)
e2e_wait_exit() {
  e2e_poll e2e_not_running || e2e_fail "the program did not end within $E2E_TIMEOUT s"
}
e2e_not_running() { ! e2e_running; }

# Dumps the window and decodes it into $E2E_SCREEN.
e2e_read_screen() {
  xwd -silent -id "$E2E_WINDOW" -out "$E2E_WORK/window.xwd" 2>"$E2E_WORK/xwd.err" || return 1
  "$E2E_READER" "$E2E_WORK/window.xwd" >"$E2E_SCREEN.new" 2>"$E2E_WORK/reader.err" || return 1
  mv "$E2E_SCREEN.new" "$E2E_SCREEN"
}

# Text row N (1 to 25) and attribute row N of the last screen read.
e2e_row() { sed -n "${1}p" "$E2E_SCREEN"; }
e2e_attr_row() { sed -n "$(($1 + 25))p" "$E2E_SCREEN"; }

# Reads the window until text row N matches the extended regular expression.
e2e_wait_row() {
  local row=$1 pattern=$2
  e2e_poll e2e_row_matches "$row" "$pattern" ||
    e2e_fail "row $row never matched /$pattern/; it reads '$(e2e_row "$row")'"
}
e2e_row_matches() {
  e2e_read_screen && e2e_row "$1" | grep -Eq -- "$2"
}

# The attribute line expected for a row of text in one colour: "0-" for blanks, "0F" elsewhere
# (F the foreground as one hex digit); the text is padded to 80 columns.
e2e_attributes_for() {
  local text foreground=$2 background=${3:-0} line= i
  text=$(printf '%-80s' "$1")
  for ((i = 0; i < 80; i++)); do
    if [ "${text:i:1}" = ' ' ]; then line+="$background-"; else line+="$background$foreground"; fi
  done
  echo "$line"
}

# Keyboard: the window gets the focus first (there is no window manager to give it).
e2e_type() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  xdotool type --delay 40 -- "$1"
}
e2e_key() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  xdotool key --delay 40 -- "$@"
}

e2e_title() { xdotool getwindowname "$E2E_WINDOW"; }

# The window's client size as WIDTHxHEIGHT, and a request for a new one.
e2e_size() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  echo "${WIDTH}x$HEIGHT"
}
e2e_resize() { xdotool windowsize "$E2E_WINDOW" "$1" "$2"; }

# The first visible window whose name matches the pattern; its id is left in E2E_FOUND.
E2E_FOUND=
e2e_find_named() {
  E2E_FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$E2E_FOUND" ]
}

# The text grid of the demo's unhandled-error dialog (ErrorNumber 15 on line 345), 30 cells wide.
E2E_DIALOG_TEXT=(
  "Line: 345 (in main module)"
  "Unprintable error"
  "Continue?"
  ""
  "  Yes        No"
)
# True when the first ROWS lines of a grid read back (FILE) are the dialog's first ROWS rows.
e2e_grid_shows_dialog() {
  local file=$1 rows=$2 row
  for ((row = 1; row <= rows; row++)); do
    [ "$(sed -n "${row}p" "$file")" = "$(printf '%-30s' "${E2E_DIALOG_TEXT[row - 1]}")" ] ||
      return 1
  done
}

# Presses the window's close button (WM_DELETE_WINDOW, as a window manager sends it).
e2e_close_window() { "$E2E_BUILD/tools/send_close" "$E2E_WINDOW"; }
