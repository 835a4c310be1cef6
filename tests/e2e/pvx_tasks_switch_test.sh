# Several applets in one terminal, as a new user meets them (the tmux pane
# runs pvx itself: no shell, no job control). The scheduler with a new
# appointment, F9: the kernel's screen; the calculator started from there,
# a computation, F9: the screen lists both; back to the scheduler, whose
# screen is as it was; Quit: both have saved and pvx ends with 0, leaving
# no shared block file.
#   bash pvx_tasks_switch_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

# A shared block file left by a pvx that was killed outright goes.
"$pvx" init --dir "$kdir" >/dev/null
: >"$kdir/TASKS.4194999"

e2e_start tasks 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file tasks DIARY
e2e_wait_for tasks "10Exit" || e2e_fail "the scheduler did not start"
e2e_send tasks F4
e2e_wait_for tasks " Appointments " || e2e_fail "no appointment book"
e2e_send tasks Down Down Insert
sleep 0.3
e2e_send_text tasks "Dentist"
e2e_send tasks F9
e2e_wait_for tasks "Dentist" || e2e_fail "the appointment was not added"
sleep 0.3
before=$(e2e_screen tasks)

# F9 (started from the kernel's screen): back to the kernel, which shows
# its screen; the scheduler saved before it was put aside.
e2e_send tasks Escape
e2e_wait_for tasks "RetPVX" || e2e_fail "no F9 label in the scheduler"
before=$(e2e_screen tasks)
e2e_send tasks F9
e2e_wait_for tasks "Running tasks" || e2e_fail "F9 did not show the kernel's screen"
e2e_wait_for tasks "Task 1  Scheduler" || e2e_fail "the scheduler is not listed"
grep -q Dentist "$kdir/HOME/DIARY.A01" 2>/dev/null || e2e_fail "the scheduler did not save before it was put aside"

# The calculator from the kernel's screen, a computation, F9.
e2e_send tasks c
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send_text tasks "12"
e2e_send tasks Enter
e2e_send_text tasks "3*"
e2e_wait_for tasks "X:            36.0000" || e2e_fail "12 Enter 3 * did not give 36"
e2e_wait_for tasks "RetPVX" || e2e_fail "the calculator started from the screen has a caller"
e2e_send tasks F9
e2e_wait_for tasks "Task 2  Calculator" || e2e_fail "the kernel's screen does not list the calculator"
e2e_wait_for tasks "Task 1  Scheduler" || e2e_fail "the kernel's screen no longer lists the scheduler"

# Back to the scheduler: its screen as it was.
e2e_send tasks 1
e2e_wait_for tasks "Dentist" || e2e_fail "the scheduler did not come back"
sleep 0.3
[ "$(e2e_screen tasks)" = "$before" ] || e2e_fail "the scheduler's screen is not as it was"

# The kernel's screen again, Quit: every task saves and ends, pvx gives 0.
e2e_send tasks F9
e2e_wait_for tasks "Running tasks" || e2e_fail "F9 did not show the kernel's screen again"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"
grep -q Dentist "$kdir/HOME/DIARY.A01" 2>/dev/null || e2e_fail "the appointment is not in the file"
[ -s "$kdir/WORK/CALCDATA.001" ] || e2e_fail "the calculator did not save its state"
ls "$kdir"/TASKS.* >/dev/null 2>&1 && e2e_fail "the shared block file was left behind"

e2e_finish
