# The scheduler in a real terminal (tmux), started by pvx from a shell: its
# screen, keys moving between the views, F9 showing the kernel's screen and
# back, and F10 ending it; and the real binary started without
# the kernel. Exit codes are read from the shell ($?).
#   bash scheduler_views_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

# Runs a command line in the shell and checks the exit code it reports.
expect_code() {
  local want=$1 what=$2
  e2e_wait_for shell 'PROMPT$' || e2e_fail "no prompt after $what"
  e2e_send_text shell 'echo "code=$?"'
  e2e_send shell Enter
  e2e_wait_for shell "code=$want" || e2e_fail "$what: exit code not $want"
  e2e_send shell C-l
  e2e_wait_gone shell "code=$want" || true
}

e2e_start shell 80 25 -- env PS1='PROMPT$ ' PVX_START_TIME="2026-01-05 09:00:00" \
  bash --norc --noprofile -i
e2e_wait_for shell 'PROMPT$' || e2e_fail "no shell prompt"

# pvx scheduler prepares the kernel directory on first use and runs the
# scheduler under it.
e2e_send_text shell "$pvx scheduler --dir $kdir"
e2e_send shell Enter
e2e_new_appointment_file shell DIARY
# What each view brings of its own (pane titles, the key bar and the menu
# bar are on the screen in every view): the calendar view frames its pane
# twice and puts the month's arrows in it; the appointment book frames its
# pane twice; the memo pad puts the cursor on the memo's first line; the
# weekly view opens its own window.
e2e_wait_for shell "╔══════════ Calendar" || e2e_fail "the scheduler did not show its first view"
e2e_wait_for shell "◄  ▲  January    2026 ▼  ►" || e2e_fail "no month arrows in the calendar view"
e2e_wait_for shell "10Exit" || e2e_fail "no key bar"
[ -f "$kdir/KERNEL.INI" ] && [ -f "$kdir/PVX.CFG" ] && [ -d "$kdir/HOME" ] ||
  e2e_fail "the kernel directory was not prepared"
[ "$(e2e_pane shell '#{alternate_on}')" = 1 ] || e2e_fail "the alternate screen is not in use"
e2e_send shell F4
e2e_wait_for shell "╔══════════════ Appointments" || e2e_fail "F4 did not open the appointment book"
e2e_wait_gone shell "◄  ▲  January" || e2e_fail "the calendar view's arrows stayed after F4"
e2e_send shell F5
e2e_wait_for shell "╔══════════ Calendar" || e2e_fail "F5 did not open the memo pad"
memo_cursor() { [ "$(e2e_pane shell '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "4,18,1" ]; }
deadline=$((SECONDS + 5))
until memo_cursor || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
memo_cursor || e2e_fail "F5: the cursor is not on the memo's first line"

# F9 (started from the kernel's screen, so back to the kernel) shows pvx's
# kernel screen with the scheduler among the running tasks; choosing it
# brings the same view back.
e2e_send shell F9
e2e_wait_for shell "Running tasks" || e2e_fail "F9 did not show the kernel's screen"
e2e_wait_for shell "Task 1  Scheduler" || e2e_fail "the kernel's screen does not list the scheduler"
e2e_send shell 1
e2e_wait_for shell "10Exit" || e2e_fail "the view did not come back from the kernel's screen"
e2e_send shell F7
e2e_wait_for shell " Weekly View " || e2e_fail "keys do not reach the scheduler after fg"
e2e_wait_for shell "5 January 2026 to 11 January 2026" || e2e_fail "the weekly view shows another week"

# F10 asks; Y ends with code 0 and gives the terminal back.
e2e_send shell F10
e2e_wait_for shell "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send shell y
expect_code 0 "F10"
[ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen after exit"
[ "$(e2e_pane shell '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on after exit"

# SIGTERM to pvx reaches the scheduler, which ends as SIGTERM ends it.
e2e_send_text shell "$pvx scheduler --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "10Exit" || e2e_fail "the scheduler did not start again"
pvx_pid=$(pgrep -P "$(e2e_pid shell)" -x pvx)
if [ -n "$pvx_pid" ]; then
  kill -TERM "$pvx_pid"
  expect_code 143 "SIGTERM to pvx"
  [ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on after SIGTERM"
else
  e2e_fail "no pvx process under the shell"
fi

# Without a kernel directory the scheduler refuses to run.
e2e_send_text shell "env -u PVX_KERNEL_DIR $E2E_BUILD/scheduler"
e2e_send shell Enter
e2e_wait_for shell "Must be run from within PVX kernel!" || e2e_fail "no message without the kernel"
e2e_wait_for shell "Pivora Professional Version 2.00" || e2e_fail "no banner without the kernel"
expect_code 255 "no kernel"
[ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on without the kernel"
e2e_kill shell

e2e_finish
