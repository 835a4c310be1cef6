# Calling a task (tmux pane running pvx itself, no job control): in the
# editor the kernel key F11 shows the kernel's screen; the calculator started
# from there is called by the editor (F9 reads "RetPgm", "Return X to
# program" is on its menu bar); 123456789012 Enter and Return X: the
# calculator switches back and "123456789012.0000" (the display text of X,
# 17 characters: more than the BIOS keyboard buffer holds) is typed whole
# into the editor's text at the cursor. The
# editor, started from the kernel's screen, still reads "RetPVX"; the
# calculator, resumed, still reads "RetPgm".
#   bash pvx_tasks_return_x_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
docs="$E2E_TMP/docs"
mkdir -p "$docs"
printf 'line 1\r\nline 2\r\n' >"$docs/letter.txt"

e2e_start tasks 80 25 -- env -C "$docs" "$pvx" editor --dir "$kdir"
e2e_wait_for tasks "Load a New File" || e2e_fail "no file prompt at the start"
e2e_send tasks Down Enter
e2e_wait_for tasks "line 1" || e2e_fail "the text is not shown"
e2e_wait_for tasks "RetPVX" || e2e_fail "the editor's F9 label is not RetPVX"

e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 did not show the kernel's screen"
e2e_send tasks c
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_wait_for tasks "RetPgm" || e2e_fail "the called calculator's F9 label is not RetPgm"
e2e_wait_for tasks "Return X to program" || e2e_fail "no Return X on the menu bar"
e2e_send_text tasks "123456789012"
e2e_send tasks Enter
e2e_wait_for tasks "X:  123456789012.0000" || e2e_fail "123456789012 Enter did not give X"
e2e_send tasks M-r
e2e_wait_for tasks "123456789012.0000line 1" || e2e_fail "X was not typed whole into the editor at the cursor"
e2e_wait_for tasks "RetPVX" || e2e_fail "the editor's F9 label is not RetPVX after the switch"

# The kernel's screen shows who called whom; the calculator resumed is
# still called by the editor.
e2e_send tasks F11
e2e_wait_for tasks "Task 2  Calculator  (called from task 1)" || e2e_fail "the screen does not show the caller"
e2e_send tasks 2
e2e_wait_for tasks "RetPgm" || e2e_fail "the resumed calculator's F9 label is not RetPgm"
# F9 there goes straight back to the editor (call 18), no screen between.
e2e_send tasks F9
e2e_wait_for tasks "123456789012.0000line 1" || e2e_fail "F9 in the calculator did not go back to the editor"
e2e_wait_gone tasks "Running tasks" 1 || e2e_fail "F9 in the calculator showed the kernel's screen"

e2e_send tasks F11
e2e_wait_for tasks "Running tasks" || e2e_fail "F11 did not show the kernel's screen again"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"

e2e_finish
