# A print program that never reads (PVX_LPT1_COMMAND="sleep 1000"): the
# scheduler's schedule printout fills what the program's input holds, the
# Busy prompt comes after the printer's time-out, and Abort takes the prompt
# away within a second and ends the program at once. A second printout is
# answered Ignore: the job goes on without the printer, and the program it
# started is gone once the scheduler ends.
#   bash sched_print_abort_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
busy="Printer Busy. ('A' to Abort, 'I' to Ignore)"

"$pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"

# The processes under a process id, by /proc's children lists.
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
# The print program: the descendant of the pane's program that runs sleep.
print_program() {
  local pid
  for pid in $(descendants "$(e2e_pid sched)"); do
    [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = sleep ] && { echo "$pid"; return 0; }
  done
  return 1
}
# Whether the process is still there (a zombie does not count).
running() { [ -e /proc/"$1" ] && ! grep -q '^State:[[:space:]]*Z' /proc/"$1"/status 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

e2e_start sched 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" PVX_LPT1_COMMAND="sleep 1000" \
  "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file sched DIARY
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not start"

e2e_printer_setup_generic sched
# A time-out of 1 s instead of 10 keeps the test short.
e2e_send sched Tab Tab Tab Tab Tab Tab
e2e_wait_for sched "Enter number" || e2e_fail "the time-out field is not reached"
e2e_send sched Delete Delete
e2e_send_text sched 1
e2e_wait_for sched "Timeout: 1  seconds" || e2e_fail "the time-out did not change"
e2e_send sched F9
e2e_wait_gone sched " Printer Setup " || e2e_fail "the setup dialog stayed"

# Five days (ten pages): more than the program's input holds.
print_five_days() {
  e2e_print_schedule_to sched 01092026
  # The time-out and half a second.
  e2e_wait_for sched "$busy" 20 || e2e_fail "no Busy prompt"
}

print_five_days
program=$(print_program) || e2e_fail "the print program is not running"
started=$(now_ms)
e2e_send sched a
e2e_wait_gone sched "$busy" 5 || e2e_fail "the Busy prompt stayed after Abort"
took=$(($(now_ms) - started))
[ "$took" -lt 1000 ] || e2e_fail "the Busy prompt went $took ms after Abort, not within 1 s"
sleep 0.2
[ -n "${program:-}" ] && running "$program" && e2e_fail "the print program still runs after Abort"
e2e_wait_for sched "Printer Abort" || e2e_fail "the abort is not told"
e2e_send sched Enter
e2e_wait_gone sched "Printer Abort" || e2e_fail "the abort's box stayed"
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not come back after the abort"

print_five_days
second=$(print_program) || e2e_fail "the second print program is not running"
e2e_send sched i
e2e_wait_gone sched "$busy" 5 || e2e_fail "the Busy prompt stayed after Ignore"
e2e_wait_gone sched " Printing! " 10 || e2e_fail "the ignored job did not go on to its end"
e2e_screen sched | grep -qF "$busy" && e2e_fail "Ignore asked again"
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not come back after the job"

e2e_send sched F10
e2e_wait_for sched "Exit Scheduler!" || e2e_fail "no exit question"
e2e_send sched y
code=$(e2e_wait_exit sched 10) || e2e_fail "the scheduler did not end"
[ "$code" = 0 ] || e2e_fail "exit code $code"
sleep 0.3
for pid in ${program:-} ${second:-}; do
  running "$pid" && e2e_fail "a sleep print program ($pid) is left after the scheduler ended"
done
e2e_finish
