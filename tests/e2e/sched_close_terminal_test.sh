# Closing the terminal saves: the scheduler under pvx with an appointment
# added and not saved; the tmux session is killed (the terminal hangs up), or
# the process group gets SIGTERM (a logout). Either way the appointment is in
# the file afterwards, written once, and no temporary file is left.
#   bash sched_close_terminal_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

# Starts the scheduler on a new file and adds an appointment "Dentist" at
# 08:20 in the day book, without saving it.
start_with_new_appointment() {
  local name=$1 kdir=$2
  e2e_start "$name" 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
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

# Waits for the file to hold the text; the program may still be saving.
expect_saved() {
  local what=$1 file=$2
  local deadline=$((SECONDS + 8))
  until [ -f "$file" ] && grep -q Dentist "$file"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      e2e_fail "$what: the appointment is not in the file"
      return
    fi
    sleep 0.1
  done
  [ "$(stat -c %s "$file")" = 35718 ] || e2e_fail "$what: the file is not whole"
  local left
  left=$(find "$(dirname "$file")" -name '.pvx-save-*' | wc -l)
  [ "$left" = 0 ] || e2e_fail "$what: a temporary file was left behind"
}

# The terminal closes: tmux kills the session, its pane's terminal hangs up.
kdir="$E2E_TMP/hangup"
start_with_new_appointment closing "$kdir"
[ -f "$kdir/HOME/DIARY.A01" ] && e2e_fail "hang-up: the file was saved before the terminal closed"
e2e_kill closing
expect_saved "hang-up" "$kdir/HOME/DIARY.A01"

# A logout: SIGTERM to the whole process group (pvx and the scheduler).
kdir="$E2E_TMP/logout"
start_with_new_appointment logout "$kdir"
pid=$(e2e_pid logout)
kill -TERM -- "-$(ps -o pgid= "$pid" | tr -d ' ')"
code=$(e2e_wait_exit logout)
[ "$code" = 143 ] || e2e_fail "SIGTERM: exit code $code, not 143"
expect_saved "SIGTERM" "$kdir/HOME/DIARY.A01"

# SIGTERM to pvx alone reaches the scheduler through pvx.
kdir="$E2E_TMP/pvx-only"
start_with_new_appointment pvxonly "$kdir"
kill -TERM "$(e2e_pid pvxonly)"
code=$(e2e_wait_exit pvxonly)
[ "$code" = 143 ] || e2e_fail "SIGTERM to pvx: exit code $code, not 143"
expect_saved "SIGTERM to pvx" "$kdir/HOME/DIARY.A01"

e2e_finish
