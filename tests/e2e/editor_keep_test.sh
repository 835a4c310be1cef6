# Unsaved text at an end the user did not ask for (tmux, the real binary:
# SIGTERM, then the terminal closed), with links planted at the keep
# names and a user's own file among them: the text goes to the first name
# nothing has, no file a link points to is written or made, the user's
# file and the edited file stay as they were.
#   bash editor_keep_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
docs="$E2E_TMP/docs"
outside="$E2E_TMP/outside"
mkdir -p "$docs" "$outside"
"$pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"
printf 'old\r\n' >"$docs/NOTES.TXT"
printf 'victim\r\n' >"$outside/VICTIM.TXT"
ln -s "$outside/VICTIM.TXT" "$docs/NOTES.SAV"
printf 'mine\r\n' >"$docs/NOTES.S01"
ln -s "$outside/MADE.TXT" "$docs/NOTES.S03"

# Opens NOTES.TXT, types, and ends the editor the given way.
edit_and_end() {
  local how=$1
  e2e_start e 80 25 -- env -C "$docs" PVX_KERNEL_DIR="$kdir" "$E2E_BUILD/editor"
  e2e_wait_for e "Load a New File" || e2e_fail "$how: no file prompt"
  e2e_send e Enter
  e2e_wait_for e "Enter filename" || e2e_fail "$how: no name field"
  e2e_send_text e "NOTES.TXT"
  e2e_send e Enter
  e2e_wait_for e "old" || e2e_fail "$how: the text is not shown"
  e2e_send_text e "$how "
  e2e_wait_for e "$how old" || e2e_fail "$how: the typed text is not shown"
  local pid
  pid=$(e2e_pid e)
  if [ "$how" = term ]; then
    kill -TERM "$pid"
    code=$(e2e_wait_exit e 10)
    [ "$code" = 143 ] || e2e_fail "$how: exit code $code"
    e2e_kill e
  else
    # The terminal goes: the editor has a hang-up.
    e2e_kill e
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do sleep 0.05; waited=$((waited + 1)); done
    kill -0 "$pid" 2>/dev/null && e2e_fail "$how: the editor is still running"
  fi
}

edit_and_end term
[ "$(cat "$docs/NOTES.S02" 2>/dev/null)" = $'term old\r' ] || e2e_fail "SIGTERM: NOTES.S02 is not the text: $(ls "$docs")"
edit_and_end hangup
[ "$(cat "$docs/NOTES.S04" 2>/dev/null)" = $'hangup old\r' ] || e2e_fail "hang-up: NOTES.S04 is not the text: $(ls "$docs")"

[ "$(cat "$docs/NOTES.TXT")" = $'old\r' ] || e2e_fail "the edited file changed"
[ "$(cat "$docs/NOTES.S01")" = $'mine\r' ] || e2e_fail "the user's NOTES.S01 changed"
[ "$(cat "$outside/VICTIM.TXT")" = $'victim\r' ] || e2e_fail "the file a link points to was written"
[ -e "$outside/MADE.TXT" ] && e2e_fail "a dangling link was followed"
[ -L "$docs/NOTES.SAV" ] && [ -L "$docs/NOTES.S03" ] || e2e_fail "a planted link was replaced"
[ "$(ls "$outside")" = VICTIM.TXT ] || e2e_fail "files made outside: $(ls "$outside")"

e2e_finish
