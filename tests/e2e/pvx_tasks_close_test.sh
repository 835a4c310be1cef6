# Ending a session of three tasks (tmux pane running pvx itself): pvx opened
# on the kernel's screen, the calculator and the editor started and put
# aside, the scheduler current with an appointment added and not saved.
# Closing the terminal (the tmux session killed) and SIGTERM to pvx each end
# every task: the appointment is in the file, the calculator's state is
# saved, no task is left behind, and the shared block file is gone.
#   bash pvx_tasks_close_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

# Three tasks; the scheduler current with "Dentist" unsaved. Prints the
# processes of the session (pvx and its tasks).
start_three_tasks() {
  local name=$1 kdir=$2
  e2e_start "$name" 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" --dir "$kdir"
  e2e_wait_for "$name" "Q  Quit" || e2e_fail "$name: pvx did not open on the kernel's screen"
  e2e_send "$name" c
  e2e_wait_for "$name" "Select desired calculator" || e2e_fail "$name: the calculator did not start"
  e2e_send "$name" Down Down Enter
  e2e_wait_for "$name" "Stat Registers" || e2e_fail "$name: the scientific calculator did not start"
  e2e_send_text "$name" "7"
  e2e_send "$name" Enter
  e2e_send "$name" F9
  e2e_wait_for "$name" "Task 1  Calculator" || e2e_fail "$name: the calculator is not listed"
  e2e_send "$name" e
  e2e_wait_for "$name" "Load a New File" || e2e_fail "$name: the editor did not start"
  e2e_send "$name" F11
  e2e_wait_for "$name" "Task 2  Editor" || e2e_fail "$name: the editor is not listed"
  e2e_send "$name" s
  e2e_new_appointment_file "$name" DIARY
  e2e_wait_for "$name" "10Exit" || e2e_fail "$name: the scheduler did not start"
  e2e_send "$name" F4
  e2e_wait_for "$name" " Appointments " || e2e_fail "$name: no appointment book"
  e2e_send "$name" Down Down Insert
  sleep 0.3
  e2e_send_text "$name" "Dentist"
  e2e_send "$name" F9
  e2e_wait_for "$name" "Dentist" || e2e_fail "$name: the appointment was not added"
  sleep 0.3
}

# The session's processes: pvx and its children.
session_processes() {
  local pid=$1
  echo "$pid"
  cat "/proc/$pid/task/$pid/children" 2>/dev/null
}

expect_all_ended() {
  local what=$1 kdir=$2
  shift 2
  local deadline=$((SECONDS + 20)) p left
  while :; do
    left=""
    for p in "$@"; do [ -e "/proc/$p" ] && [ "$(cut -d' ' -f3 "/proc/$p/stat" 2>/dev/null)" != Z ] && left+=" $p"; done
    [ -z "$left" ] && break
    if [ "$SECONDS" -ge "$deadline" ]; then
      e2e_fail "$what: processes left:$left"
      kill -KILL $left 2>/dev/null
      break
    fi
    sleep 0.1
  done
  grep -q Dentist "$kdir/HOME/DIARY.A01" 2>/dev/null || e2e_fail "$what: the appointment is not in the file"
  [ -s "$kdir/WORK/CALCDATA.001" ] || e2e_fail "$what: the calculator's state is not saved"
  ls "$kdir"/TASKS.* >/dev/null 2>&1 && e2e_fail "$what: the shared block file was left behind"
}

# The terminal closes.
kdir="$E2E_TMP/hangup"
start_three_tasks closing "$kdir"
procs=$(session_processes "$(e2e_pid closing)")
[ "$(echo "$procs" | wc -w)" = 4 ] || e2e_fail "hang-up: not pvx and three tasks: $procs"
e2e_kill closing
expect_all_ended "hang-up" "$kdir" $procs

# SIGTERM to pvx alone.
kdir="$E2E_TMP/term"
start_three_tasks term "$kdir"
procs=$(session_processes "$(e2e_pid term)")
kill -TERM "$(e2e_pid term)"
code=$(e2e_wait_exit term 25)
[ "$code" = 143 ] || e2e_fail "SIGTERM: exit code $code, not 143"
expect_all_ended "SIGTERM" "$kdir" $procs

e2e_finish
