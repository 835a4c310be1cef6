# Two schedulers on one appointment file: the one that opened it first holds
# it; the second is told the file is in use and gets the file selector
# instead of a copy it could save over the first one's changes. The first
# saves normally.
#   bash sched_two_schedulers_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

e2e_start first 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file first DIARY
e2e_wait_for first "10Exit" || e2e_fail "the first scheduler did not start"
e2e_send first F4
e2e_wait_for first " Appointments " || e2e_fail "no appointment book"
e2e_send first Down Down Insert
e2e_wait_for first "New Appointment!" || e2e_fail "no appointment form"
e2e_send_text first "Dentist"
e2e_send first F9
e2e_wait_gone first "New Appointment!" || e2e_fail "the form stayed"

# The second starts on the same last file (the settings name it).
e2e_start second 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_wait_for second "Appointment file 'DIARY.A01' is in use by another scheduler!" ||
  e2e_fail "the second scheduler was not refused"
e2e_send second Enter
e2e_wait_for second "Select Appointment File to Load" || e2e_fail "no file selector for the second"
e2e_send second Escape
code=$(e2e_wait_exit second)
[ "$code" = 0 ] || e2e_fail "the second scheduler ended with $code"

# The first saves as it always does.
e2e_send first F10
e2e_wait_for first "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send first y
code=$(e2e_wait_exit first)
[ "$code" = 0 ] || e2e_fail "the first scheduler ended with $code"
grep -q Dentist "$kdir/HOME/DIARY.A01" || e2e_fail "the first scheduler's appointment is not in the file"
[ "$(stat -c %s "$kdir/HOME/DIARY.A01")" = 35718 ] || e2e_fail "the file is not whole"

e2e_finish
