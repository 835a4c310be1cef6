# pvx killed outright (kill -KILL) while it runs three tasks, started from a
# job-control shell (bash -i in the tmux pane): the calculator with a value
# and the editor with text not yet saved, both put aside (stopped), and the
# scheduler current with an appointment added and not saved. Within 2 s no
# task is left; the appointment and the calculator's value are in their
# files, the editor's text is kept beside its file (LETTER.SAV, or the
# first free LETTER.S01 ...), and the next `pvx scheduler` opens the
# appointment file (no "in use").
#
# Each row starts pvx another way: from the shell itself (pvx's process
# group is orphaned when it dies, so the host hangs up its stopped tasks),
# and through a script that goes on after it (the group stays, and only the
# parent-death signal reaches the stopped tasks).
#   bash pvx_kernel_killed_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

# The process ids of the children of a process.
children_of() { ps -o pid= --ppid "$1" | tr -d ' '; }

# Polls until the process is there as a child of the given one; prints it.
wait_for_child() {
  local parent=$1 name=$2 deadline=$((SECONDS + 5)) p
  while [ "$SECONDS" -lt "$deadline" ]; do
    for p in $(children_of "$parent"); do
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$name" ] && { echo "$p"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

still_running() {
  local left="" p
  for p in "$@"; do
    [ -e "/proc/$p" ] && [ "$(cut -d' ' -f3 "/proc/$p/stat" 2>/dev/null)" != Z ] && left+=" $p"
  done
  echo "$left"
}

# The editor's text kept at the end: LETTER.SAV or a free name after it.
kept_text_file() {
  local f
  for f in "$1"/LETTER.SAV "$1"/LETTER.S[0-9][0-9]; do [ -f "$f" ] && { echo "$f"; return 0; }; done
  return 1
}

run_row() {
  local row=$1 how=$2
  local kdir="$E2E_TMP/$row/kernel" docs="$E2E_TMP/$row/docs"
  mkdir -p "$docs"
  printf 'line 1\r\nline 2\r\n' >"$docs/letter.txt"
  e2e_start "$row" 80 25 -- env -C "$docs" PS1='ready$ ' PVX_START_TIME="2026-01-05 09:00:00" \
    bash --norc --noprofile -i
  e2e_wait_for "$row" 'ready$' || e2e_fail "$row: no shell prompt"
  local shell
  shell=$(e2e_pid "$row")
  if [ "$how" = shell ]; then
    e2e_send_text "$row" "'$pvx' --dir '$kdir'"
  else
    # The script stays a while after pvx, so that its process group stays.
    e2e_send_text "$row" "sh -c '\"\$0\" --dir \"\$1\"; sleep 4' '$pvx' '$kdir'"
  fi
  e2e_send "$row" Enter
  e2e_wait_for "$row" "Q  Quit" || { e2e_fail "$row: pvx did not open on the kernel's screen"; return; }
  local kernel
  if [ "$how" = shell ]; then
    kernel=$(wait_for_child "$shell" pvx)
  else
    kernel=$(wait_for_child "$(wait_for_child "$shell" sh)" pvx)
  fi
  [ -n "$kernel" ] || { e2e_fail "$row: pvx not found"; return; }

  e2e_send "$row" c
  e2e_wait_for "$row" "Select desired calculator" || e2e_fail "$row: the calculator did not start"
  e2e_send "$row" Down Down Enter
  e2e_wait_for "$row" "Stat Registers" || e2e_fail "$row: the scientific calculator did not start"
  e2e_send_text "$row" "7"
  e2e_send "$row" Enter
  e2e_send "$row" F9
  e2e_wait_for "$row" "Task 1  Calculator" || e2e_fail "$row: the calculator is not listed"
  e2e_send "$row" e
  e2e_wait_for "$row" "Load a New File" || e2e_fail "$row: the editor did not start"
  e2e_send "$row" Down Enter
  e2e_wait_for "$row" "line 1" || e2e_fail "$row: the editor did not open letter.txt"
  e2e_send_text "$row" "Unsaved words "
  e2e_wait_for "$row" "Unsaved words line 1" || e2e_fail "$row: the text was not typed"
  e2e_send "$row" F11
  e2e_wait_for "$row" "Task 2  Editor" || e2e_fail "$row: the editor is not listed"
  e2e_send "$row" s
  e2e_new_appointment_file "$row" DIARY
  e2e_wait_for "$row" "10Exit" || e2e_fail "$row: the scheduler did not start"
  e2e_add_appointment "$row" Dentist
  e2e_wait_for "$row" "Dentist" || e2e_fail "$row: the appointment was not added"

  local tasks
  tasks=$(children_of "$kernel")
  [ "$(echo $tasks | wc -w)" = 3 ] || e2e_fail "$row: not three tasks: $tasks"
  [ -f "$kdir/HOME/DIARY.A01" ] && e2e_fail "$row: the appointment file was written before the kill"
  kill -KILL "$kernel"
  local deadline=$((SECONDS + 2)) left
  sleep 0.2
  while left=$(still_running $tasks); [ -n "$left" ] && [ "$SECONDS" -le "$deadline" ]; do sleep 0.1; done
  if [ -n "$left" ]; then
    e2e_fail "$row: tasks left 2 s after pvx was killed:$left ($(for p in $left; do cat /proc/$p/comm; done | tr '\n' ' '))"
    kill -KILL $left 2>/dev/null
  fi

  grep -q Dentist "$kdir/HOME/DIARY.A01" 2>/dev/null || e2e_fail "$row: the appointment is not in the file"
  [ "$(stat -c %s "$kdir/HOME/DIARY.A01" 2>/dev/null)" = 35718 ] || e2e_fail "$row: the appointment file is not whole"
  # X = 7 is in the state file as the double 7.0 (little-endian).
  od -An -tx1 -v "$kdir/WORK/CALCDATA.001" 2>/dev/null | tr -d ' \n' | grep -q 0000000000001c40 ||
    e2e_fail "$row: the calculator's value is not in its state file"
  local kept
  if kept=$(kept_text_file "$docs"); then
    grep -q "Unsaved words line 1" "$kept" || e2e_fail "$row: $kept does not hold the editor's text"
  else
    e2e_fail "$row: the editor's text was not kept beside letter.txt: $(ls "$docs")"
  fi
  grep -q "Unsaved words" "$docs/letter.txt" && e2e_fail "$row: the editor's file itself was written"

  # The shell has the terminal again; the next scheduler opens the file.
  e2e_send "$row" Enter
  e2e_wait_for "$row" 'ready$' 10 || e2e_fail "$row: no shell prompt after the kill"
  e2e_send_text "$row" "'$pvx' scheduler --dir '$kdir'"
  e2e_send "$row" Enter
  e2e_wait_for "$row" "10Exit" || e2e_fail "$row: the next scheduler did not start"
  e2e_screen "$row" | grep -qF "in use" && e2e_fail "$row: the next scheduler found the file in use"
  e2e_wait_for "$row" "Dentist" || e2e_fail "$row: the next scheduler does not show the appointment"
  e2e_quit_scheduler "$row"
  e2e_wait_for "$row" 'ready$' || e2e_fail "$row: the next scheduler did not end"
  e2e_kill "$row"
}

run_row direct shell
run_row script script

e2e_finish
