# A state file that cannot be written, with the real binaries in a real
# terminal (tmux): a folder stands where the calculator's state file goes.
# F10 tells it in the calculator's error box and the calculator stays open
# (twice); SIGTERM to pvx then ends it with the failure on standard error
# and a code that is not 0.
#   bash calculator_failed_save_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
message="Unable to save calculator state: access denied!"

"$pvx" init --dir "$kdir" --user 1 >/dev/null || e2e_fail "pvx init failed"
mkdir "$kdir/WORK/CALCDATA.001"

e2e_start calc 80 25 -- sh -c 'exec "$0" calculator --dir "$1" 2>"$2"' "$pvx" "$kdir" "$E2E_TMP/stderr.txt"
e2e_wait_for calc "Select desired calculator" || e2e_fail "no start menu"
e2e_send calc Down Down Enter
e2e_wait_for calc "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send_text calc "42"
e2e_send calc Enter
e2e_wait_for calc "Y:            42.0000" || e2e_fail "42 Enter"

for attempt in 1 2; do
  e2e_send calc F10
  e2e_wait_for calc "$message" || e2e_fail "F10 ($attempt): no error box"
  e2e_send calc Enter
  e2e_wait_gone calc "$message" || e2e_fail "F10 ($attempt): the error box stayed"
  sleep 0.3
  [ "$(e2e_pane calc '#{pane_dead}')" = 0 ] || e2e_fail "F10 ($attempt): the calculator ended without its state"
  e2e_wait_for calc "Y:            42.0000" || e2e_fail "F10 ($attempt): the stack is gone"
done
[ -d "$kdir/WORK/CALCDATA.001" ] || e2e_fail "the folder in the state file's place was removed"

kill -TERM "$(e2e_pid calc)"
code=$(e2e_wait_exit calc)
[ "$code" = 143 ] || e2e_fail "exit code $code after SIGTERM, not 143"
grep -qF "calculator: $message" "$E2E_TMP/stderr.txt" ||
  e2e_fail "no message on standard error: $(cat "$E2E_TMP/stderr.txt" 2>/dev/null)"
e2e_finish
