# What is open on an applet's screen survives a switch (tmux pane running
# pvx itself). The scheduler with its appointment form open: F11, back with
# its number: the form's hint line (F9 accepts, F10 cancels) is still the
# bottom line, not the main key bar. The calculator with a pull-down menu
# open: F11, back: the menu is still open, its bottom line still says how
# to leave it; Esc closes it and the calculator's own hint comes back.
#   bash pvx_tasks_open_form_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

e2e_start tasks 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file tasks DIARY
e2e_wait_for tasks "10Exit" || e2e_fail "the scheduler did not start"
e2e_send tasks F4
e2e_wait_for tasks " Appointments " || e2e_fail "no appointment book"
e2e_send tasks Down Down Insert
e2e_wait_for tasks "F9-Accept" || e2e_fail "the appointment form did not open"
form=$(e2e_screen tasks)

e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 did not show the kernel's screen"
e2e_send tasks 1
e2e_wait_for tasks "F9-Accept" || e2e_fail "the form's hint line is gone after the switch"
sleep 0.5
e2e_screen tasks | grep -qF "9RetPVX 10Exit" && e2e_fail "the main key bar was drawn over the form"
[ "$(e2e_screen tasks | sed '1d')" = "$(printf '%s\n' "$form" | sed '1d')" ] ||
  e2e_fail "the scheduler's screen (below its clock line) is not as it was"
e2e_send tasks F10
e2e_wait_for tasks "9RetPVX 10Exit" || e2e_fail "the main key bar did not come back after the form"

# The calculator, called by the scheduler, with its Function menu open.
e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 did not show the kernel's screen again"
e2e_send tasks c
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send tasks M-f
e2e_wait_for tasks "Select command or press Esc to return to calculator" || e2e_fail "the Function menu did not open"
menu=$(e2e_screen tasks)
e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 in the menu did not show the kernel's screen"
e2e_send tasks 2
e2e_wait_for tasks "Select command or press Esc to return to calculator" ||
  e2e_fail "the menu's hint is gone after the switch"
sleep 0.5
e2e_screen tasks | grep -qF "Press Alt+<First Letter>" && e2e_fail "the calculator's bar was drawn under the open menu"
[ "$(e2e_screen tasks | sed '1d')" = "$(printf '%s\n' "$menu" | sed '1d')" ] ||
  e2e_fail "the calculator's screen (below its top line) is not as it was"
e2e_send tasks Escape
e2e_wait_for tasks "Press Alt+<First Letter>" || e2e_fail "Esc did not close the menu"

e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 did not show the kernel's screen at the end"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"
e2e_finish
