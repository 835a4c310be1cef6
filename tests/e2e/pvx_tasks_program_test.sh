# Programs of the PVX.CFG list on the kernel's screen (tmux pane running
# pvx itself): the list shows them; one chosen runs by its argument list
# (a small script that writes a marker file), its output stays until Enter,
# and the screen comes back; one that cannot be started is reported on the
# screen. A task put aside stays listed throughout.
#   bash pvx_tasks_program_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

cat >"$E2E_TMP/mark.sh" <<SCRIPT
#!/bin/sh
printf 'ran %s\n' "\$1" >"$E2E_TMP/marker"
SCRIPT
chmod +x "$E2E_TMP/mark.sh"
"$pvx" init --dir "$kdir" --program "Marker=$E2E_TMP/mark.sh \"two words\"" \
  --program "Gone=$E2E_TMP/no-such-program" >/dev/null

e2e_start tasks 80 25 -- "$pvx" calculator --dir "$kdir"
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send tasks F9
e2e_wait_for tasks "Programs" || e2e_fail "the kernel's screen has no program list"
e2e_wait_for tasks "Marker" || e2e_fail "the program is not listed"

# Down past the five applet items to the first program.
e2e_send tasks Down Down Down Down Down Enter
for _ in $(seq 40); do [ -f "$E2E_TMP/marker" ] && break; sleep 0.1; done
[ "$(cat "$E2E_TMP/marker" 2>/dev/null)" = "ran two words" ] || e2e_fail "the program did not run with its arguments"
e2e_wait_for tasks "Press Enter to go back." || e2e_fail "no prompt after the program"
e2e_send tasks Enter
e2e_wait_for tasks "Task 1  Calculator" || e2e_fail "the kernel's screen did not come back after the program"

e2e_send tasks Down Down Down Down Down Down Enter
e2e_wait_for tasks "cannot start $E2E_TMP/no-such-program" || e2e_fail "the failed program was not reported"
e2e_send tasks 1
e2e_wait_for tasks "Stat Registers" || e2e_fail "the calculator did not come back"
e2e_send tasks F9
e2e_wait_for tasks "Running tasks" || e2e_fail "F9 did not show the kernel's screen"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"

e2e_finish
