# The terminal back end in a real terminal (tmux): keys with modifiers as
# tmux sends them, Linux console sequences, mouse clicks, the screen left
# behind at exit, resizing, job control, a child program, SIGTERM, SIGHUP
# and a crash.
#   bash key_echo_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
program="$E2E_BUILD/key_echo"
log="$E2E_TMP/keys.log"

# tmux key (or hex:<bytes> for raw bytes) -> the line key_echo logs.
keys_and_words=(
  "a|KEY 1E61"        "Z|KEY 2C5A"       "5|KEY 0635"
  "F1|KEY 3B00"       "S-F1|KEY 5400"    "C-F1|KEY 5E00"    "M-F1|KEY 6800"
  "F5|KEY 3F00"       "C-F5|KEY 6200"    "S-F8|KEY 5B00"
  "F10|KEY 4400"      "S-F10|KEY 5D00"   "C-F10|KEY 6700"   "M-F10|KEY 7100"
  "M-x|KEY 2D00"      "M-a|KEY 1E00"     "M-o|KEY 1800"     "M-1|KEY 7800"     "M-0|KEY 8100"
  "C-a|KEY 1E01"      "C-c|KEY 2E03"     "C-l|KEY 260C"
  "Tab|KEY 0F09"      "BTab|KEY 0F00"    "Enter|KEY 1C0D"   "BSpace|KEY 0E08"  "Escape|KEY 011B"
  "Up|KEY 4800"       "Down|KEY 5000"    "Left|KEY 4B00"    "Right|KEY 4D00"
  "Home|KEY 4700"     "End|KEY 4F00"     "PPage|KEY 4900"   "NPage|KEY 5100"
  "IC|KEY 5200"       "DC|KEY 5300"
  "C-Left|KEY 7300"   "C-Right|KEY 7400" "C-Home|KEY 7700"  "C-End|KEY 7500"
  "C-PPage|KEY 8400"  "C-NPage|KEY 7600"
  "KP*|KEY 372A"      "KP+|KEY 4E2B"     "KP-|KEY 4A2D"     "KP/|KEY E02F"     "KPEnter|KEY 1C0D"
  # The Linux console's F1 and F5, xterm's F2 with Ctrl, an accented letter.
  "hex:1b 5b 5b 41|KEY 3B00"  "hex:1b 5b 5b 45|KEY 3F00"  "hex:1b 5b 31 3b 35 51|KEY 5F00"
  "hex:c3 a9|KEY 0082"
)

e2e_start echo 80 25 -- env KEY_ECHO_LOG="$log" ESCDELAY=40 "$program"
e2e_wait_for echo "ready" || e2e_fail "key_echo did not start"
[ "$(e2e_pane echo '#{alternate_on}')" = 1 ] || e2e_fail "the alternate screen is not in use"
[ "$(e2e_pane echo '#{mouse_sgr_flag}')" = 1 ] || e2e_fail "SGR mouse reports are not on"

count=0
for entry in "${keys_and_words[@]}"; do
  key=${entry%%|*}
  if [[ $key == hex:* ]]; then
    e2e_send_hex echo ${key#hex:}
  else
    e2e_send echo "$key"
  fi
  count=$((count + 1))
  # One key at a time, so that a lone Esc is not read as Alt with the next.
  deadline=$((SECONDS + 5))
  while [ "$(wc -l <"$log" 2>/dev/null || echo 0)" -lt "$count" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.02
  done
  if [ "$(wc -l <"$log")" -lt "$count" ]; then
    e2e_fail "no key logged for $key"
    echo "KEY none" >>"$log"
  fi
done

line=0
while IFS= read -r got; do
  entry=${keys_and_words[$line]:-}
  [ -z "$entry" ] && break
  want=${entry#*|}
  case "$got" in
    "$want"*) ;;
    *) e2e_fail "${entry%%|*}: logged '$got', wanted '$want'" ;;
  esac
  line=$((line + 1))
done <"$log"

# F11, the kernel's key, never reaches a program (without pvx it does
# nothing); a key that came in the same read still does.
e2e_send_hex echo 1b 5b 32 33 7e 61
count=$((count + 1))
deadline=$((SECONDS + 5))
while [ "$(wc -l <"$log")" -lt "$count" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.02; done
sleep 0.2
[ "$(wc -l <"$log")" = "$count" ] || e2e_fail "F11 and a: not one key logged"
case "$(tail -n 1 "$log")" in
  "KEY 1E61"*) ;;
  *) e2e_fail "F11 and a: logged '$(tail -n 1 "$log")', wanted 'KEY 1E61'" ;;
esac

# The key's name and KeyCode show on the screen too.
e2e_wait_for echo "KEY 3B00 F1 -59" || e2e_fail "F1 not shown on the screen"

# Mouse clicks reach the program's mouse handler in text cells.
e2e_click echo 5 10
e2e_wait_for echo "CLICK LEFT 5 10" || e2e_fail "left click not reported"
e2e_click echo 20 79 right
e2e_wait_for echo "CLICK RIGHT 20 79" || e2e_fail "right click not reported"

# Too small a terminal gets a notice; the program goes on and repaints once
# the terminal is big enough again.
e2e_resize echo 70 20
e2e_wait_for echo "Terminal too small" || e2e_fail "no notice in a small terminal"
e2e_send echo F2
e2e_resize echo 80 25
e2e_wait_for echo "key_echo: type keys" || e2e_fail "no repaint after resizing"
e2e_wait_for echo "KEY 3C00 F2" || e2e_fail "a key typed while too small was lost"

# Ctrl-X ends with exit code 3; the last screen stays on the normal screen
# and the terminal modes are given back.
e2e_send echo C-x
code=$(e2e_wait_exit echo)
[ "$code" = 3 ] || e2e_fail "exit code $code, wanted 3"
e2e_wait_for echo "BYE" || e2e_fail "the last screen was not left behind"
[ "$(e2e_pane echo '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen after exit"
[ "$(e2e_pane echo '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on after exit"
[ "$(e2e_pane echo '#{keypad_flag}')" = 0 ] || e2e_fail "keypad mode left on after exit"
e2e_kill echo

# SIGTERM and SIGHUP: the program is asked to suspend (it saves its data),
# ends at its next key poll with 128 + the signal and gives the terminal back.
for signal in TERM:143 HUP:129; do
  name=${signal%%:*}
  : >"$log"
  e2e_start "$name" 80 25 -- env KEY_ECHO_LOG="$log" "$program"
  e2e_wait_for "$name" "ready" || e2e_fail "key_echo did not start (SIG$name run)"
  kill "-$name" "$(e2e_pid "$name")"
  code=$(e2e_wait_exit "$name")
  [ "$code" = "${signal#*:}" ] || e2e_fail "exit code after SIG$name $code, wanted ${signal#*:}"
  grep -qx SAVED "$log" || e2e_fail "not asked to save before ending on SIG$name"
  [ "$(e2e_pane "$name" '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on after SIG$name"
  e2e_kill "$name"
done

# A child program gets the terminal as the shell left it, with mouse
# reports off; afterwards the screen is repainted and the reports are on.
child="$E2E_TMP/child.sh"
printf '#!/bin/sh\necho CHILD RUNS\nread line\n' >"$child"
chmod +x "$child"
e2e_start child 80 25 -- env KEY_ECHO_CHILD="$child" "$program"
e2e_wait_for child "ready" || e2e_fail "key_echo did not start (child run)"
e2e_send child C-r
e2e_wait_for child "CHILD RUNS" || e2e_fail "the child program did not run"
[ "$(e2e_pane child '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on for the child"
[ "$(e2e_pane child '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on for the child"
e2e_send child Enter
e2e_wait_for child "CHILD DONE" || e2e_fail "no repaint after the child program"
e2e_wait_for child "key_echo: type keys" || e2e_fail "the screen was not repainted after the child"
[ "$(e2e_pane child '#{mouse_sgr_flag}')" = 1 ] || e2e_fail "mouse reports not back on after the child"
e2e_send child C-x
e2e_wait_exit child >/dev/null
e2e_kill child

# Under a shell with job control: a suspension (Ctrl-Z in key_echo, as a
# return to the kernel) gives the terminal to the shell, fg brings the
# screen back; a stop from outside does the same.
e2e_start shell 80 25 -- env PS1='PROMPT$ ' bash --norc --noprofile -i
e2e_wait_for shell 'PROMPT$' || e2e_fail "no shell prompt"
e2e_send_text shell "$program"
e2e_send shell Enter
e2e_wait_for shell "ready" || e2e_fail "key_echo did not start under the shell"
e2e_send shell a C-z
e2e_wait_for shell "Stopped" || e2e_fail "no job-control stop after a suspension"
[ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on while suspended"
[ "$(e2e_pane shell '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on while suspended"
e2e_send_text shell "fg"
e2e_send shell Enter
e2e_wait_for shell "RESUMED" || e2e_fail "no repaint after fg"
e2e_wait_for shell "KEY 1E61 a" || e2e_fail "the screen was not repainted after fg"
[ "$(e2e_pane shell '#{mouse_sgr_flag}')" = 1 ] || e2e_fail "mouse reports not back on after fg"
kill -TSTP "$(pgrep -P "$(e2e_pid shell)" -x key_echo)"
e2e_wait_for shell "Stopped" || e2e_fail "no stop after SIGTSTP from outside"
[ "$(e2e_pane shell '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on after SIGTSTP"
e2e_send_text shell "fg"
e2e_send shell Enter
e2e_wait_for shell "key_echo: type keys" || e2e_fail "no repaint after SIGTSTP and fg"
e2e_send shell C-x
e2e_wait_for shell "BYE" || e2e_fail "key_echo did not end under the shell"
e2e_kill shell

# A crash restores the terminal too.
e2e_start crash 80 25 -- "$program"
e2e_wait_for crash "ready" || e2e_fail "key_echo did not start (crash run)"
kill -SEGV "$(e2e_pid crash)"
code=$(e2e_wait_exit crash)
# 139 from the default action; a sanitizer build reports and exits with 1.
case "$code" in 139 | 1) ;; *) e2e_fail "exit code after SIGSEGV $code, wanted 139" ;; esac
[ "$(e2e_pane crash '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on after a crash"
[ "$(e2e_pane crash '#{mouse_sgr_flag}')" = 0 ] || e2e_fail "mouse reports left on after a crash"
e2e_kill crash

e2e_finish
