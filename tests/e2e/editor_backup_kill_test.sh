# The editor's save killed at every moment (tmux, the real binary): a shim
# stops the editor just before its Nth host call that changes a file in the
# folder, for N = 1, 2, ... until a save runs through. At each stop and
# after a kill -KILL there, the file's name holds its old text or its new
# one, a symlinked file is still a link, and the backups of the backup
# mode are the ones from before or the old text; after a kill that left
# the new text under a temporary name the next save runs through, the
# backup holding the text it replaced and no temporary file left. With no backups,
# '.BAK' copies and incremental backups, and a file that is a symlink.
#   bash editor_backup_kill_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
editor="$E2E_BUILD/editor"
shim="$E2E_BUILD/save_stop_shim.so"
kdir="$E2E_TMP/kernel"
files="$E2E_TMP/files"
docs="$files/docs"
real="$files/real"
setup="$E2E_TMP/setup"
"$pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"
[ -f "$shim" ] || { e2e_fail "no shim at $shim"; e2e_finish; }
mkdir -p "$setup"
# An ASan build checks that its runtime comes first; the shim comes before.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

mode_now=0
# The backup mode of the settings (0 none, 1 '.BAK', 2 incremental), set
# through the setup form.
set_mode() {
  local want=$1 key=Right steps=$(($1 - mode_now))
  [ "$steps" -lt 0 ] && { key=Left; steps=$((-steps)); }
  [ "$steps" -eq 0 ] && return 0
  e2e_start m 80 25 -- env -C "$setup" PVX_KERNEL_DIR="$kdir" "$editor"
  e2e_wait_for m "Load a New File" || e2e_fail "setup: no file prompt"
  e2e_send m Enter
  e2e_wait_for m "Enter filename" || e2e_fail "setup: no name field"
  e2e_send_text m "SCRATCH.TXT"
  e2e_send m Enter
  e2e_wait_for m "SCRATCH.TXT" || e2e_fail "setup: no document"
  e2e_send m C-o s
  e2e_wait_for m "Editor Setup" || e2e_fail "setup: no form"
  for _ in $(seq 1 "$steps"); do e2e_send m "$key"; done
  local label
  case $want in 0) label="None" ;; 1) label="'.BAK' copy" ;; 2) label="Incremental" ;; esac
  e2e_wait_for m "$label" || e2e_fail "setup: the backup choice is not $label"
  e2e_send m F9
  e2e_wait_gone m "Editor Setup" || e2e_fail "setup: the form stayed"
  # Options, Save setup (the last item: Up from the first).
  rm -f "$kdir"/HOME/EDITCFG.*
  e2e_send m F2 Right Right Right Right Right Right
  e2e_wait_for m "Save setup" || e2e_fail "setup: no Options menu"
  e2e_send m Up Enter
  e2e_wait_gone m "Save setup" || e2e_fail "setup: the menu stayed"
  ls "$kdir"/HOME/EDITCFG.* >/dev/null 2>&1 || e2e_fail "setup: the settings were not saved"
  e2e_send m F10
  [ "$(e2e_wait_exit m 10)" = 0 ] || e2e_fail "setup: the editor did not end"
  e2e_kill m
  mode_now=$want
}

mark="$E2E_TMP/stopped"
# The process state of pid: Z or empty when it ended.
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }

# Waits until the editor holds still at the shim ("stopped"), ends
# ("ended") or the screen matches the extended pattern ("shown").
step() {
  local pid=$1 text=$2 deadline=$((SECONDS + 8)) state
  while :; do
    [ -e "$mark" ] && { echo stopped; return; }
    state=$(state_of "$pid")
    { [ -z "$state" ] || [ "$state" = Z ]; } && { echo ended; return; }
    [ -n "$text" ] && e2e_screen k | grep -qE -- "$text" && { echo shown; return; }
    [ "$SECONDS" -ge "$deadline" ] && { echo timeout; return; }
    sleep 0.02
  done
}

# The visible files of the folder and their texts (a link as "-> target").
snapshot() {
  local f
  for f in "$docs"/*; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    if [ -L "$f" ]; then echo "$(basename "$f") -> $(readlink "$f")"; else echo "$(basename "$f"): $(tr '\r\n' '|' <"$f")"; fi
  done
}

# The text of the file edited, through the link when it is one.
text_of() { tr '\r\n' '|' <"$docs/NOTES.TXT"; }

# One run: opens NOTES.TXT, types X at its start, saves (F3) and leaves;
# with a stop number the shim stops it there. Prints how it went.
run_editor() {
  local stop=$1 pid how
  rm -f "$mark"
  if [ -n "$stop" ]; then
    e2e_start k 80 25 -- env -C "$docs" PVX_KERNEL_DIR="$kdir" ASAN_OPTIONS="$asan" LD_PRELOAD="$shim" \
      PVX_STOP_DIR="$files" PVX_STOP_AT="$stop" PVX_STOP_MARK="$mark" "$editor"
  else
    e2e_start k 80 25 -- env -C "$docs" PVX_KERNEL_DIR="$kdir" "$editor"
  fi
  pid=$(e2e_pid k)
  how=$(step "$pid" "Load a New File")
  [ "$how" = shown ] || { echo "$how"; return; }
  e2e_send k Enter
  how=$(step "$pid" "Enter filename")
  [ "$how" = shown ] || { echo "$how"; return; }
  e2e_send_text k "NOTES.TXT"
  e2e_send k Enter
  how=$(step "$pid" "gen")
  [ "$how" = shown ] || { echo "$how"; return; }
  # The status line marks the text changed ("*") and then saved.
  e2e_send_text k "X"
  how=$(step "$pid" "Mem: +[0-9]+k \\*")
  [ "$how" = shown ] || { echo "$how"; return; }
  e2e_send k F3
  how=$(step "$pid" "Mem: +[0-9]+k  [A-Z]:")
  [ "$how" = shown ] || { echo "$how"; return; }
  e2e_send k F10
  how=$(step "$pid" "")
  echo "$how"
}

# What may be in the folder while a save of old (the file's text before)
# runs or after it was killed: backups_before as they were, or with the
# backup the mode makes holding old.
check_moment() {
  local what=$1 mode=$2 linked=$3 old=$4 before=$5 now
  now=$(text_of)
  [ "$now" = "$old" ] || [ "$now" = "X$old" ] || e2e_fail "$what: NOTES.TXT holds '$now' (old '$old')"
  if [ "$linked" = 1 ]; then
    [ -L "$docs/NOTES.TXT" ] || e2e_fail "$what: NOTES.TXT is no longer a link"
  fi
  local line
  while IFS= read -r line; do
    case $line in NOTES.TXT*) continue ;; esac
    grep -qxF -- "$line" <<<"$before" && continue
    # A backup new since the save began holds the old text.
    case $mode in
      1) [ "$line" = "NOTES.BAK: $old" ] || e2e_fail "$what: unexpected '$line'" ;;
      2) [[ "$line" =~ ^NOTES\.(BAK|[0-9]{3}):\ (.*)$ ]] && [ "${BASH_REMATCH[2]}" = "$old" ] ||
           e2e_fail "$what: unexpected '$line'" ;;
      *) e2e_fail "$what: unexpected '$line'" ;;
    esac
  done <<<"$(snapshot)"
  # Nothing from before is gone but an older '.BAK' the mode replaces.
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    case $line in NOTES.TXT*) continue ;; esac
    [ "$mode" = 1 ] && [[ "$line" == NOTES.BAK:* ]] && continue
    snapshot | grep -qxF -- "$line" || e2e_fail "$what: '$line' is gone"
  done <<<"$before"
}

# A save that ran through: the new text in place, the mode's backup holding
# the old one.
check_saved() {
  local what=$1 mode=$2 old=$3 before=$4 now new_backups
  now=$(text_of)
  [ "$now" = "X$old" ] || e2e_fail "$what: NOTES.TXT holds '$now', not 'X$old'"
  new_backups=$(comm -13 <(sort <<<"$before") <(snapshot | grep -v '^NOTES.TXT' | sort))
  case $mode in
    0) [ -z "$new_backups" ] || e2e_fail "$what: backups with no backup mode: $new_backups" ;;
    1) [ "$(grep -c . <<<"$new_backups")" -le 1 ] && grep -qxF "NOTES.BAK: $old" <(snapshot) ||
         e2e_fail "$what: NOTES.BAK is not the old text: $(snapshot | grep BAK)" ;;
    2) [ "$(grep -c . <<<"$new_backups")" = 1 ] && [[ "$new_backups" == *": $old" ]] ||
         e2e_fail "$what: not one new backup with the old text: $new_backups" ;;
  esac
}

scenario() {
  local mode=$1 linked=$2 name="mode $1${2:+, }$([ "$2" = 1 ] && echo linked)"
  rm -rf "$files"
  mkdir -p "$docs" "$real"
  if [ "$linked" = 1 ]; then
    printf 'gen\r\n' >"$real/NOTES.TXT"
    ln -s "$real/NOTES.TXT" "$docs/NOTES.TXT"
  else
    printf 'gen\r\n' >"$docs/NOTES.TXT"
  fi
  # An older backup of each kind is there before.
  [ "$mode" = 1 ] && printf 'older\r\n' >"$docs/NOTES.BAK"
  [ "$mode" = 2 ] && printf 'older\r\n' >"$docs/NOTES.BAK"
  set_mode "$mode"
  local n=1 how old before
  while [ "$n" -le 40 ]; do
    old=$(text_of)
    before=$(snapshot | grep -v '^NOTES.TXT')
    how=$(run_editor "$n")
    if [ "$how" = ended ]; then
      check_saved "$name, run through at $n" "$mode" "$old" "$before"
      e2e_kill k
      break
    fi
    if [ "$how" != stopped ]; then
      e2e_fail "$name, call $n: the editor $how"
      e2e_screen k >&2
      e2e_kill k
      break
    fi
    check_moment "$name, stopped before call $n" "$mode" "$linked" "$old" "$before"
    kill -KILL "$(e2e_pid k)"
    e2e_wait_exit k 5 >/dev/null
    check_moment "$name, killed before call $n" "$mode" "$linked" "$old" "$before"
    e2e_kill k
    # A kill with the new text under a temporary name: the next save runs
    # through and leaves no temporary file behind.
    n=$((n + 1))
    [ -n "$(find "$files" -name '.pvx-save-*')" ] || continue
    old=$(text_of)
    before=$(snapshot | grep -v '^NOTES.TXT')
    how=$(run_editor "")
    [ "$how" = ended ] || e2e_fail "$name, the save after the kill at $((n - 1)): the editor $how"
    check_saved "$name, the save after the kill at $((n - 1))" "$mode" "$old" "$before"
    e2e_kill k
    hidden=$(find "$files" -name '.pvx-save-*' | wc -l)
    [ "$hidden" = 0 ] || e2e_fail "$name, after the kill at $((n - 1)) and a save: $hidden temporary files stay"
  done
  [ "$n" -gt 3 ] || e2e_fail "$name: the shim stopped nothing ($n)"
}

scenario 0 0
scenario 1 0
scenario 2 0
scenario 1 1

e2e_finish
