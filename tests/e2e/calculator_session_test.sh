# The calculator in a real terminal (tmux), as a new user meets it: started
# by pvx from a shell, the start menu, the scientific calculator chosen,
# a computation typed, F10, and the next start coming straight back with the
# stack as it was. Exit codes are read from the shell ($?).
#   bash calculator_session_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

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

# First run: the start menu; Esc there ends with 255 and writes no state.
e2e_send_text shell "$pvx calculator --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "Select desired calculator or Press ESC to return to DOS" || e2e_fail "no start menu"
e2e_wait_for shell "Scientific/statistical calculator" || e2e_fail "no calculator choices"
e2e_send shell Escape
e2e_wait_for shell "No calculator was selected!" || e2e_fail "no message after Esc"
expect_code 255 "Esc in the start menu"
[ -e "$kdir/WORK/CALCDATA.001" ] && e2e_fail "a state file was written after Esc"

# The scientific calculator: 3 Enter 4 + gives 7 with LAST X 4; then a
# click on the keypad's 2 and on * doubles it.
e2e_send_text shell "$pvx calculator --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "Select desired calculator" || e2e_fail "no start menu the second time"
e2e_send shell Down Down Enter
e2e_wait_for shell "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_wait_for shell "RetPVX" || e2e_fail "no F9 label"
e2e_send_text shell "3"
e2e_send shell Enter
e2e_send_text shell "4+"
e2e_wait_for shell "X:             7.0000" || e2e_fail "3 Enter 4 + did not give 7"
e2e_wait_for shell "LX:             4.0000" || e2e_fail "LAST X is not 4"
e2e_send shell Enter
e2e_click shell 13 35
e2e_click shell 10 47
e2e_wait_for shell "X:             9.0000" || e2e_fail "clicks on 2 and + did not give 9"

# An error box, and the calculator goes on.
e2e_send_text shell "0/"
e2e_wait_for shell "Attempt to divide by zero!" || e2e_fail "no error box for a division by zero"
e2e_send shell Enter
e2e_wait_gone shell "Attempt to divide by zero!" || e2e_fail "the error box stayed"
e2e_send_text shell "5"
e2e_send shell Enter
e2e_wait_for shell "Y:             5.0000" || e2e_fail "typing after the error box"

# F10 ends with 0 and keeps the state; the next run comes straight back.
e2e_send shell F10
expect_code 0 "F10"
[ "$(stat -c %s "$kdir/WORK/CALCDATA.001" 2>/dev/null)" = 524 ] || e2e_fail "no 524-byte state file"
e2e_send_text shell "$pvx calculator --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "Stat Registers" || e2e_fail "the second run did not come back to the scientific calculator"
e2e_wait_for shell "Y:             5.0000" || e2e_fail "the stack did not come back"
e2e_wait_gone shell "Select desired calculator" 1 || e2e_fail "the start menu came up again"
e2e_send shell Escape
expect_code 0 "Esc in the calculator"

# Without a kernel directory the calculator refuses to run, with code 0.
e2e_send_text shell "env -u PVX_KERNEL_DIR $E2E_BUILD/calculator"
e2e_send shell Enter
e2e_wait_for shell "Must be run from within PVX Pro kernel!" || e2e_fail "no message without the kernel"
expect_code 0 "no kernel"
e2e_kill shell
e2e_finish
