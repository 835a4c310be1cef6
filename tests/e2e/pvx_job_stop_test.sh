# Stopping pvx from outside while a task runs, from a job-control shell
# (bash -i in the tmux pane), the calculator current:
#  - SIGTSTP to pvx alone stops the task too and gives the terminal back to
#    the shell with its modes (line mode, echo); `fg` brings the calculator
#    back at once, repainted and in its own modes, and keys reach it.
#  - SIGSTOP to pvx alone (which pvx cannot catch) leaves the task running,
#    but it reads none of the shell's keys; after `fg` the screen and the
#    modes are the calculator's again.
#  - SIGTSTP to pvx while its own screen is up stops pvx and gives the
#    terminal back; `fg` shows the screen again and its keys work.
#   bash pvx_job_stop_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

state_of() { cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null; }
# The terminal's line mode and echo (the shell's line editor turns both off
# while it reads a line, so they are looked at only while a task has it).
modes_of() { stty -a -F "/proc/$1/fd/0" 2>/dev/null | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; }

# Polls until the process is in one of the states (a letter each).
wait_state() {
  local pid=$1 states=$2 deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    case "$(state_of "$pid")" in [$states]) return 0 ;; esac
    sleep 0.05
  done
  return 1
}

wait_modes() {
  local pid=$1 want=$2 deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(modes_of "$pid")" = "$want" ] && return 0
    sleep 0.05
  done
  return 1
}

run_row() {
  local row=$1 signal=$2
  local kdir="$E2E_TMP/$row/kernel"
  e2e_start "$row" 80 25 -- env PS1='ready$ ' PVX_START_TIME="2026-01-05 09:00:00" bash --norc --noprofile -i
  e2e_wait_for "$row" 'ready$' || e2e_fail "$row: no shell prompt"
  e2e_send_text "$row" "'$pvx' calculator --dir '$kdir'"
  e2e_send "$row" Enter
  e2e_wait_for "$row" "Select desired calculator" || { e2e_fail "$row: the calculator did not start"; return; }
  e2e_send "$row" Down Down Enter
  e2e_wait_for "$row" "Stat Registers" || e2e_fail "$row: the scientific calculator did not start"
  local shell kernel task
  shell=$(e2e_pid "$row")
  kernel=$(ps -o pid= --ppid "$shell" | tr -d ' ')
  task=$(ps -o pid= --ppid "$kernel" | tr -d ' ')
  [ -n "$task" ] || { e2e_fail "$row: no task under pvx"; return; }
  wait_modes "$task" "-icanon -echo " || e2e_fail "$row: the calculator's modes are not set: $(modes_of "$task")"

  kill "-$signal" "$kernel"
  e2e_wait_for "$row" "Stopped" || e2e_fail "$row: the shell does not say the job stopped"
  wait_state "$kernel" T || e2e_fail "$row: pvx is not stopped: $(state_of "$kernel")"
  if [ "$signal" = TSTP ]; then
    wait_state "$task" T || e2e_fail "$row: the task is not stopped: $(state_of "$task")"
    [ "$(e2e_pane "$row" '#{alternate_on}')" = 0 ] || e2e_fail "$row: the task's screen is still up"
  else
    wait_state "$task" SR || e2e_fail "$row: the task is not running on: $(state_of "$task")"
  fi
  # The shell reads the keys typed now (the task reads none of them).
  e2e_send_text "$row" "echo typed-to-the-shell"
  e2e_send "$row" Enter
  local deadline=$((SECONDS + 5))
  until e2e_screen "$row" | grep -q "^typed-to-the-shell"; do
    [ "$SECONDS" -ge "$deadline" ] && { e2e_fail "$row: the shell did not get the keys"; break; }
    sleep 0.05
  done
  [ "$(state_of "$task")" = T ] && [ "$signal" = STOP ] && e2e_fail "$row: the task stopped on a read of the shell's terminal"

  e2e_send_text "$row" "fg"
  e2e_send "$row" Enter
  e2e_wait_for "$row" "Stat Registers" || e2e_fail "$row: fg did not bring the calculator back"
  wait_modes "$task" "-icanon -echo " || e2e_fail "$row: after fg the modes are not the calculator's: $(modes_of "$task")"
  e2e_screen "$row" | grep -q "^typed-to-the-shell" && e2e_fail "$row: after fg the shell's lines are still on the screen"
  e2e_send_text "$row" "12"
  e2e_send "$row" Enter
  e2e_wait_for "$row" "12.0000" || e2e_fail "$row: keys do not reach the calculator after fg"
  e2e_send "$row" F10
  e2e_wait_for "$row" 'ready$' || e2e_fail "$row: the calculator did not end"
  e2e_kill "$row"
}

run_row tstp TSTP
run_row stop STOP

# The kernel's own screen.
e2e_start screen 80 25 -- env PS1='ready$ ' bash --norc --noprofile -i
e2e_wait_for screen 'ready$' || e2e_fail "screen: no shell prompt"
e2e_send_text screen "'$pvx' --dir '$E2E_TMP/screen/kernel'"
e2e_send screen Enter
e2e_wait_for screen "Applets" || e2e_fail "screen: no kernel's screen"
shell=$(e2e_pid screen)
kernel=$(ps -o pid= --ppid "$shell" | tr -d ' ')
kill -TSTP "$kernel"
e2e_wait_for screen "Stopped" || e2e_fail "screen: the shell does not say pvx stopped"
wait_state "$kernel" T || e2e_fail "screen: pvx is not stopped: $(state_of "$kernel")"
[ "$(e2e_pane screen '#{alternate_on}')" = 0 ] || e2e_fail "screen: the kernel's screen is still up"
e2e_send_text screen "fg"
e2e_send screen Enter
e2e_wait_for screen "Applets" || e2e_fail "screen: fg did not bring the kernel's screen back"
e2e_send screen q
e2e_wait_for screen 'ready$' || e2e_fail "screen: Q did not end pvx after fg"
e2e_kill screen

e2e_finish
