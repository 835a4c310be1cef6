# Tasks that end unexpectedly are accounted for (tmux pane running pvx
# itself). Three tasks: an editor, a calculator it called, a scheduler the
# calculator called; each named on the kernel's screen by what it holds.
# The waiting editor is killed with SIGSEGV: the kernel's screen names it as
# ended and lists it no more, and its old number brings no other task. A
# calculator started with a damaged PVX.CFG ends with its message, which
# stays on the kernel's screen until a key, the report line after it. A
# program of the PVX.CFG list keeps its output on the screen until Enter.
#   bash pvx_tasks_crash_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
docs="$E2E_TMP/docs"
mkdir -p "$docs"
printf 'line 1\r\nline 2\r\n' >"$docs/letter.txt"
"$pvx" init --dir "$kdir" --program 'Greeting=printf "hello from the list\n"' >/dev/null

# A sanitizer build would catch the SIGSEGV itself and end with a code of
# its own: the signal is left to the host, as in a normal build.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"
e2e_start tasks 80 25 -- env -C "$docs" ASAN_OPTIONS="$asan" PVX_START_TIME="2026-01-05 09:00:00" "$pvx" --dir "$kdir"
e2e_wait_for tasks "Quit" || e2e_fail "no kernel's screen"

# A program of the list: its output stays until Enter.
e2e_send tasks Down Down Down Down Down Enter
e2e_wait_for tasks "hello from the list" || e2e_fail "the program's output is not shown"
e2e_wait_for tasks "Press Enter to go back." || e2e_fail "no prompt after the program"
sleep 0.5
e2e_screen tasks | grep -qF "hello from the list" || e2e_fail "the program's output went before a key"
e2e_send tasks Enter
e2e_wait_for tasks "Applets" || e2e_fail "Enter did not bring the kernel's screen back"

e2e_send tasks e
e2e_wait_for tasks "Load a New File" || e2e_fail "the editor did not start"
e2e_send tasks Down Enter
e2e_wait_for tasks "line 1" || e2e_fail "the text is not shown"
e2e_send tasks F11
e2e_wait_for tasks "Task 1  Editor  LETTER.TXT" || e2e_fail "the editor is not named by its file"
e2e_send tasks c
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send tasks F11
e2e_wait_for tasks "Task 2  Calculator  (called from task 1)" || e2e_fail "the calculator is not listed"
e2e_send tasks s
e2e_new_appointment_file tasks DIARY
e2e_wait_for tasks "10Exit" || e2e_fail "the scheduler did not start"

editor=$(pgrep -P "$(e2e_pid tasks)" -x editor)
[ -n "$editor" ] || e2e_fail "no editor process"
kill -SEGV "$editor"
e2e_send tasks F11
e2e_wait_for tasks "Task 1 Editor ended unexpectedly (signal 11)." || e2e_fail "the killed editor is not told of"
e2e_wait_for tasks "Task 3  Scheduler  DIARY.A01  (called from task 2)" ||
  e2e_fail "the scheduler is not named by its appointment file"
e2e_screen tasks | grep -qF "Task 1  Editor" && e2e_fail "the ended editor is still listed"
[ -e "/proc/$editor" ] && e2e_fail "the ended editor was not reaped"

# Its old number: nothing happens, no other task comes to the front.
e2e_send tasks 1
sleep 0.7
e2e_screen tasks | grep -qF "Running tasks" || e2e_fail "the old number brought another task"
e2e_screen tasks | grep -qF "Stat Registers" && e2e_fail "the old number brought the calculator"

# A damaged PVX.CFG: the calculator's message stays until a key.
python3 - "$kdir/PVX.CFG" <<'EOF'
import sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
b[100] ^= 0xFF
open(p, 'wb').write(b)
EOF
e2e_send tasks c
e2e_wait_for tasks "PVX definition file has been corrupted" || e2e_fail "the calculator's message is not shown"
e2e_wait_for tasks "Task 1 Calculator ended with code 255: PVX definition file" ||
  e2e_fail "the calculator's end is not told of"
sleep 0.5
e2e_screen tasks | grep -qF "Running tasks" && e2e_fail "the message went before a key"
e2e_send tasks x
e2e_wait_for tasks "Running tasks" || e2e_fail "a key did not bring the list back"
e2e_screen tasks | grep -qF "Task 1 Calculator ended with code 255" || e2e_fail "the report line went with the key"

e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"
[ "$(e2e_pane tasks '#{alternate_on}')" = 0 ] || e2e_fail "the alternate screen was left on"

e2e_finish
