# Printing the schedule as a new user does, in a real terminal (tmux): pvx
# init puts the printer database in the home folder, Options > Printer
# setup chooses "Generic printer" on LPT 1, File > Print prints a three-day
# range, and the file that LPT1 writes to holds the three days' pages.
#   bash sched_print_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
out="$E2E_TMP/printed.prn"

"$pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"
[ -s "$kdir/HOME/PRINTERS.DB" ] || e2e_fail "pvx init wrote no printer database"

e2e_start sched 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" PVX_LPT1="$out" "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file sched DIARY
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not start"

e2e_printer_setup_generic sched
e2e_screen sched | grep -q "Device: LPT 1" || e2e_fail "LPT 1 is not the device"
e2e_send sched F9
e2e_wait_gone sched " Printer Setup " || e2e_fail "the setup dialog stayed"

e2e_wait_for sched "10Exit" || e2e_fail "the setup dialog did not give the view back"
e2e_print_schedule_to sched 01072026
e2e_wait_gone sched " Print Daily Schedule " || e2e_fail "the print dialog stayed"
e2e_wait_gone sched " Printing! " || e2e_fail "the printing box stayed"
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not come back after printing"

for day in "January 5, 2026" "January 6, 2026" "January 7, 2026"; do
  n=$(grep -a -o "$day" "$out" 2>/dev/null | wc -l)
  [ "$n" -eq 4 ] || e2e_fail "$day: $n headers printed, not 4 (two pages of two)"
done
pages=$(tr -cd '\014' <"$out" 2>/dev/null | wc -c)
[ "$pages" -eq 6 ] || e2e_fail "$pages form feeds, not 6"

e2e_send sched F10
e2e_kill sched
e2e_finish
