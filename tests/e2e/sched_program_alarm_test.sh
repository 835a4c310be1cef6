# A program alarm under pvx: the scheduler hands the program of the kernel's
# list to pvx, which runs it from its argument list (a small script that
# writes a marker file) and gives the terminal back to the scheduler with its
# screen. A program that cannot be started is reported by pvx on the
# terminal; Enter goes back to the scheduler, which carries on.
#   bash sched_program_alarm_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

cat >"$E2E_TMP/mark.sh" <<SCRIPT
#!/bin/sh
printf 'ran %s|%s\n' "\$1" "\$2" >"$E2E_TMP/marker"
SCRIPT
chmod +x "$E2E_TMP/mark.sh"

# Starts the scheduler ten seconds before the slot (Down steps from 8:00)
# and adds a program alarm there that runs the list's program number
# (Right steps in the program field).
start_with_program_alarm() {
  local name=$1 kdir=$2 start=$3 downs=$4 program_steps=$5
  e2e_start "$name" 80 25 -- env PVX_START_TIME="2026-01-05 $start" "$pvx" scheduler --dir "$kdir"
  e2e_new_appointment_file "$name" DIARY
  e2e_wait_for "$name" "10Exit" || e2e_fail "$name: the scheduler did not start"
  e2e_send "$name" F4
  e2e_wait_for "$name" " Appointments " || e2e_fail "$name: no appointment book"
  for _ in $(seq "$downs"); do e2e_send "$name" Down; done
  e2e_send "$name" Insert
  e2e_wait_for "$name" "New Appointment!" || e2e_fail "$name: no appointment form"
  e2e_send_text "$name" "Report"
  e2e_send "$name" Tab Right  # alarm type: Program
  sleep 0.2
  # Date, start, stop, frequency, the seven days, repeat until: the program.
  for _ in $(seq 13); do e2e_send "$name" Tab; sleep 0.05; done
  for _ in $(seq "$program_steps"); do e2e_send "$name" Right; sleep 0.05; done
  e2e_send "$name" F9
  e2e_wait_gone "$name" "New Appointment!" || e2e_fail "$name: the form stayed"
}

# The program runs with its arguments as given, and the scheduler is back.
kdir="$E2E_TMP/runs"
"$pvx" init --dir "$kdir" --program "Marker=$E2E_TMP/mark.sh \"two words\" ;rm" >/dev/null
start_with_program_alarm runs "$kdir" 08:09:50 1 1
for _ in $(seq 60); do [ -f "$E2E_TMP/marker" ] && break; sleep 0.25; done
[ "$(cat "$E2E_TMP/marker" 2>/dev/null)" = "ran two words|;rm" ] ||
  e2e_fail "the program did not run with its arguments: $(cat "$E2E_TMP/marker" 2>/dev/null)"
e2e_wait_for runs "Report" || e2e_fail "the scheduler's screen did not come back"
e2e_wait_for runs "10Exit" || e2e_fail "no key bar after the program"
e2e_send runs F10
e2e_wait_for runs "Exit Scheduler!" || e2e_fail "keys do not reach the scheduler after the program"
e2e_send runs y
code=$(e2e_wait_exit runs)
[ "$code" = 0 ] || e2e_fail "the scheduler did not carry on to F10 (exit code $code)"

# A program that cannot be started: pvx says so, Enter goes back.
kdir="$E2E_TMP/missing"
"$pvx" init --dir "$kdir" --program "Gone=$E2E_TMP/no-such-program" >/dev/null
start_with_program_alarm missing "$kdir" 08:19:50 2 1
e2e_wait_for missing "pvx: cannot start $E2E_TMP/no-such-program" 20 || e2e_fail "no message from pvx"
e2e_wait_for missing "Press Enter to go back." || e2e_fail "no way back offered"
e2e_send missing Enter
e2e_wait_for missing "10Exit" || e2e_fail "the scheduler did not come back after the failed program"
e2e_wait_for missing "Report" || e2e_fail "the scheduler's screen did not come back"
e2e_send missing F10
e2e_wait_for missing "Exit Scheduler!" || e2e_fail "keys do not reach the scheduler after the failed program"
e2e_send missing y
code=$(e2e_wait_exit missing)
[ "$code" = 0 ] || e2e_fail "the scheduler did not carry on (exit code $code)"

e2e_finish
