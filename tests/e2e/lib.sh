# Helpers for end-to-end tests of the real binaries in tmux.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$1"                      # build directory; sets E2E_BUILD, E2E_TMP
#   e2e_start s 80 25 -- env A=1 "$E2E_BUILD/key_echo"
#   e2e_send s F1 C-Left M-x           # tmux key names
#   e2e_send_text s 'hello'            # characters as typed
#   e2e_send_hex s 1b 5b 41            # raw bytes (escape sequences, mouse reports)
#   e2e_click s 5 10 [right]           # an SGR mouse click at row 5, column 10 (from 0)
#   e2e_wait_for s 'text' [seconds]    # the text appears on the screen
#   e2e_wait_gone s 'text' [seconds]   # the text is no longer on the screen
#   code=$(e2e_wait_exit s [seconds])  # the program's exit code (default wait 10 s)
#   e2e_screen s                       # the screen as text
#   e2e_pane s '#{alternate_on}'       # a tmux format of the pane
#   e2e_resize s 70 20
#   e2e_kill s
#   e2e_printer_setup_generic s        # the scheduler's printer setup, Generic chosen
#   e2e_print_schedule_to s 01072026   # the scheduler's print dialog, today to the date, F9
#   e2e_fail "message"                 # prints, counts a failure, goes on
#   e2e_finish                         # exit status: 0 when nothing failed
#
# Every test gets its own tmux server, its socket in the test's temporary
# directory, started with a config of its own: kept up while no session
# runs, no status line (the pane is the whole size), no escape delay,
# tmux-256color inside, panes kept after their program ends so that the exit
# code can be read. The server, its socket and the temporary directory go
# away at exit. A program is found by its pane's pid (e2e_pid), never by a
# search of the whole machine.
# Commands run from an argument list (tmux runs them without a shell).

set -u

e2e_init() {
  E2E_BUILD=$(cd "${1:?build directory}" && pwd)
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pvx-e2e.XXXXXX")
  E2E_SOCKET="$E2E_TMP/tmux.socket"
  E2E_FAILURES=0
  ulimit -c 0  # the crash checks leave no core files
  cat >"$E2E_TMP/tmux.conf" <<'EOF'
set -s exit-empty off
set -g status off
set -g escape-time 0
set -g remain-on-exit on
set -g default-terminal tmux-256color
set -g history-limit 100
EOF
  trap e2e_cleanup EXIT
  if ! command -v tmux >/dev/null; then
    echo "tmux is not installed" >&2
    exit 1
  fi
}

e2e_cleanup() {
  tmux -S "$E2E_SOCKET" kill-server 2>/dev/null || true
  [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}

e2e_tmux() { tmux -S "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" "$@"; }

# e2e_start NAME COLUMNS ROWS -- COMMAND [ARG...]
e2e_start() {
  local name=$1 columns=$2 rows=$3
  shift 3
  [ "${1:-}" = "--" ] && shift
  # The server stays up between sessions (exit-empty off); should a new
  # session still meet a server on its way out, start it once more.
  e2e_tmux new-session -d -s "$name" -x "$columns" -y "$rows" -- "$@" 2>/dev/null ||
    { sleep 0.2; e2e_tmux new-session -d -s "$name" -x "$columns" -y "$rows" -- "$@"; }
}

e2e_send() { local name=$1; shift; e2e_tmux send-keys -t "$name" "$@"; }
e2e_send_text() { e2e_tmux send-keys -t "$1" -l -- "$2"; }
e2e_send_hex() { local name=$1; shift; e2e_tmux send-keys -t "$name" -H "$@"; }

# e2e_click NAME ROW COLUMN [left|right]: press and release as an SGR report.
e2e_click() {
  local button=0
  [ "${4:-left}" = right ] && button=2
  local x=$(($3 + 1)) y=$(($2 + 1))
  e2e_send_text "$1" $'\e'"[<$button;$x;${y}M"
  e2e_send_text "$1" $'\e'"[<$button;$x;${y}m"
}

e2e_screen() { e2e_tmux capture-pane -p -t "$1"; }
e2e_pane() { e2e_tmux display-message -p -t "$1" "$2"; }
e2e_resize() { e2e_tmux resize-window -t "$1" -x "$2" -y "$3"; }
e2e_kill() { e2e_tmux kill-session -t "$1" 2>/dev/null || true; }

# Polls the screen until the text shows (fixed string); on time-out prints
# the screen and returns 1.
e2e_wait_for() {
  local name=$1 text=$2 seconds=${3:-5}
  local deadline=$((SECONDS + seconds))
  while :; do
    if e2e_screen "$name" 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "--- waited ${seconds}s for: $text" >&2
      e2e_screen "$name" >&2 || true
      return 1
    fi
    sleep 0.05
  done
}

e2e_wait_gone() {
  local name=$1 text=$2 seconds=${3:-5}
  local deadline=$((SECONDS + seconds))
  while e2e_screen "$name" 2>/dev/null | grep -qF -- "$text"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "--- still on the screen after ${seconds}s: $text" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Waits for the pane's program to end and prints its exit code (128 + n for
# a signal); prints "timeout" and returns 1 when it does not end in time.
e2e_wait_exit() {
  local name=$1 seconds=${2:-10}
  local deadline=$((SECONDS + seconds))
  while :; do
    local state
    state=$(e2e_pane "$name" '#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}' 2>/dev/null) || state=""
    local dead status signal
    IFS='|' read -r dead status signal <<<"$state"
    # The pane dies when the terminal closes; the status comes once tmux
    # has reaped the program.
    if [ "$dead" = 1 ] && [ -n "$status$signal" ]; then
      if [ -n "$signal" ] && [ "$signal" != 0 ]; then echo $((128 + signal)); else echo "$status"; fi
      return 0
    fi
    # tmux now and then misses the SIGCHLD of a pane's program (it stays a
    # zombie and the status never comes): tell the server again.
    if [ "$dead" = 1 ]; then kill -CHLD "$(e2e_pane "$name" '#{pid}')" 2>/dev/null || true; fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo timeout
      return 1
    fi
    sleep 0.05
  done
}

# The process id of the pane's program.
e2e_pid() { e2e_pane "$1" '#{pane_pid}'; }

# The scheduler's first start: no appointment file yet, so the file selector
# opens; "[New File]" and a name make one.
#   e2e_new_appointment_file s DIARY
e2e_new_appointment_file() {
  local name=$1 file=$2
  e2e_wait_for "$name" "Select Appointment File" || { e2e_fail "no file selector"; return 1; }
  e2e_send "$name" Enter
  e2e_wait_for "$name" "Enter filename" || { e2e_fail "no new-file dialog"; return 1; }
  e2e_send_text "$name" "$file"
  e2e_send "$name" Enter
  e2e_wait_gone "$name" "Enter filename" || { e2e_fail "the new-file dialog stayed"; return 1; }
}

# The scheduler's Options > Printer setup with "Generic printer" chosen,
# the dialog left open (F9 accepts it).
#   e2e_printer_setup_generic s
e2e_printer_setup_generic() {
  local name=$1
  e2e_send "$name" M-o
  e2e_wait_for "$name" "Printer setup" || { e2e_fail "no Options menu"; return 1; }
  e2e_send "$name" p
  e2e_wait_for "$name" " Printer Setup " || { e2e_fail "Printer setup did not open"; return 1; }
  for _ in 1 2 3; do
    e2e_screen "$name" | grep -q "Printer: Generic printer" && break
    e2e_send "$name" Right
    sleep 0.2
  done
  e2e_screen "$name" | grep -q "Printer: Generic printer" || { e2e_fail "Generic printer is not in the list"; return 1; }
}

# The scheduler's File > Print from today to the stop date (MMDDYYYY), F9.
#   e2e_print_schedule_to s 01072026
e2e_print_schedule_to() {
  local name=$1 stop=$2
  e2e_send "$name" M-f
  e2e_wait_for "$name" "Print" || { e2e_fail "no File menu"; return 1; }
  e2e_send "$name" p
  e2e_wait_for "$name" " Print Daily Schedule " || { e2e_fail "the print dialog did not open"; return 1; }
  e2e_send "$name" Tab
  e2e_send_text "$name" "$stop"
  e2e_send "$name" F9
}

e2e_fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# In the scheduler's calendar: an appointment with the text at 8:20 of the
# day shown (the day view, two rows down, Insert, the text, F9).
#   e2e_add_appointment s Dentist
e2e_add_appointment() {
  local name=$1 text=$2
  e2e_send "$name" F4
  e2e_wait_for "$name" " Appointments " || { e2e_fail "$name: no appointment book"; return 1; }
  e2e_send "$name" Down Down Insert
  e2e_wait_for "$name" "New Appointment!" || { e2e_fail "$name: no appointment form"; return 1; }
  e2e_send_text "$name" "$text"
  e2e_send "$name" F9
  e2e_wait_gone "$name" "New Appointment!" || { e2e_fail "$name: the appointment form stayed"; return 1; }
}

# Quit! in the scheduler, answered Yes.
e2e_quit_scheduler() {
  e2e_send "$1" F10
  e2e_wait_for "$1" "Exit Scheduler!" || { e2e_fail "$1: no quit question"; return 1; }
  e2e_send "$1" y
}
