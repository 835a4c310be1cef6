# The scheduler's 43/50-line mode in a real terminal (tmux, 80 x 50): the
# Options menu turns it on in one run, the settings keep it, and the next
# run starts on 50 lines with the key bar on the last row. Quit ends with 0.
#   bash sched_screen_rows_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

# Line n (from 1) of the screen.
screen_row() { e2e_screen "$1" | sed -n "$2p"; }

# Quits from the menu or with F10, answering the question when one comes,
# and checks the exit code.
quit_with() {
  local name=$1 key=$2
  e2e_send "$name" "$key"
  if e2e_wait_for "$name" "Exit Scheduler!" 2 2>/dev/null; then e2e_send "$name" y; fi
  local code
  code=$(e2e_wait_exit "$name" 10)
  [ "$code" = 0 ] || e2e_fail "$key: exit code $code"
}

# First run: no appointment file yet; the file selector makes one.
e2e_start s 80 50 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_wait_for s "Select Appointment File" || e2e_fail "no file selector at the first start"
e2e_send s Enter
e2e_wait_for s "Enter filename" || e2e_fail "no new-file dialog"
e2e_send_text s DIARY
e2e_send s Enter
e2e_wait_gone s "Enter filename" || e2e_fail "the new-file dialog stayed"
e2e_wait_for s "10Exit" || e2e_fail "no key bar"
screen_row s 25 | grep -qF "10Exit" || e2e_fail "the key bar is not on row 24 of the 25-line screen"
screen_row s 1 | grep -qF "File  Appointment  Calendar  To-Do list  Options  Window  Quit!" ||
  e2e_fail "no menu bar: $(screen_row s 1)"

# Options / 43/50 line mode: the screen is built again on 50 lines.
e2e_send s M-o
e2e_wait_for s "43/50 line mode" || e2e_fail "the Options menu did not open"
e2e_send s 4
deadline=$((SECONDS + 5))
until screen_row s 50 | grep -qF "10Exit"; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    e2e_fail "the key bar did not move to the last row"
    e2e_screen s >&2
    break
  fi
  sleep 0.05
done
screen_row s 25 | grep -qF "10Exit" && e2e_fail "a key bar is left on row 24"
screen_row s 25 | grep -qF "To-Do List" || e2e_fail "the to-do pane is not under the calendar pane"
quit_with s M-q
ls "$kdir"/HOME/APPOINT.V* >/dev/null 2>&1 || e2e_fail "no settings file"

# Second run: the settings give the 50-line screen from the start, with the
# appointment file of the first run.
# (The first session goes only now: a server left without sessions ends.)
e2e_start s2 80 50 -- env PVX_START_TIME="2026-01-05 09:10:00" "$pvx" scheduler --dir "$kdir"
e2e_kill s
e2e_wait_for s2 "10Exit" || e2e_fail "the second run shows no key bar"
e2e_screen s2 | grep -qF "Select Appointment File" && e2e_fail "the second run asked for a file again"
screen_row s2 50 | grep -qF "1Help   2Menu   3Calen  4Appts" || e2e_fail "the last row reads: $(screen_row s2 50)"
screen_row s2 1 | grep -qF "Quit!" || e2e_fail "no menu bar in the second run"
quit_with s2 F10

e2e_finish
