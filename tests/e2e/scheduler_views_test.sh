# The scheduler in a real terminal (tmux), started by pvx: its screen, keys
# moving between the views, F9 handing the terminal back to the shell and
# F10 ending it; and the real binary started without the kernel.
#   bash scheduler_views_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
export PVX_START_TIME="2026-01-05 09:00:00"

# pvx scheduler prepares the kernel directory on first use and runs the
# scheduler under it.
e2e_start run 80 25 -- env PVX_START_TIME="$PVX_START_TIME" "$pvx" scheduler --dir "$kdir"
e2e_wait_for run "Calendar" || e2e_fail "the scheduler did not show its first view"
e2e_wait_for run "Chronel" || e2e_fail "no title line"
[ -f "$kdir/KERNEL.INI" ] && [ -f "$kdir/PVX.CFG" ] && [ -d "$kdir/HOME" ] ||
  e2e_fail "the kernel directory was not prepared"
[ "$(e2e_pane run '#{alternate_on}')" = 1 ] || e2e_fail "the alternate screen is not in use"
e2e_send run Enter
e2e_wait_for run "Appointment Book" || e2e_fail "Enter did not move to the next view"
e2e_send run x
e2e_wait_for run "Memo Pad" || e2e_fail "a letter did not move to the next view"
e2e_wait_gone run "Appointment Book" || e2e_fail "the previous view stayed on the screen"
e2e_send run F10
code=$(e2e_wait_exit run)
[ "$code" = 0 ] || e2e_fail "exit code $code after F10, wanted 0"
[ "$(e2e_pane run '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen after exit"
[ "$(e2e_pane run '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on after exit"
e2e_kill run

# Under a shell with job control: F9 (started from the kernel's menu, so
# back to the kernel) stops the job; fg brings the same view back.
e2e_start shell 80 25 -- env PS1='PROMPT$ ' bash --norc --noprofile -i
e2e_wait_for shell 'PROMPT$' || e2e_fail "no shell prompt"
e2e_send_text shell "$pvx scheduler --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "Calendar" || e2e_fail "the scheduler did not start under the shell"
e2e_send shell Enter
e2e_wait_for shell "Appointment Book" || e2e_fail "no second view under the shell"
e2e_send shell F9
e2e_wait_for shell "Stopped" || e2e_fail "F9 did not give the terminal back to the shell"
[ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on while suspended"
e2e_send_text shell "fg"
e2e_send shell Enter
e2e_wait_for shell "Appointment Book" || e2e_fail "the view did not come back after fg"
e2e_send shell F10
e2e_wait_for shell 'PROMPT$' || e2e_fail "no prompt after F10"
e2e_send_text shell 'echo "code=$?"'
e2e_send shell Enter
e2e_wait_for shell "code=0" || e2e_fail "pvx did not end with the scheduler's code 0"
e2e_kill shell

# Without a kernel directory the scheduler refuses to run.
e2e_start bare 80 25 -- env -u PVX_KERNEL_DIR "$E2E_BUILD/scheduler"
code=$(e2e_wait_exit bare)
[ "$code" = 255 ] || e2e_fail "exit code $code without the kernel, wanted 255"
e2e_wait_for bare "Must be run from within PVX kernel!" || e2e_fail "no message without the kernel"
e2e_wait_for bare "Pivora Professional Version 2.00" || e2e_fail "no banner without the kernel"
[ "$(e2e_pane bare '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on"
e2e_kill bare

e2e_finish
