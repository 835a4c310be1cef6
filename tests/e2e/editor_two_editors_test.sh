# Two editors on one file (tmux, two pvx sessions of two kernel
# directories, one folder of texts): the second is told the file is in use
# and opens it read-only; its "Write over file" writes nothing while the
# first holds the file, nor does its exit question once the first has
# saved and gone, so the text the first saved stays. A third editor opens
# the file as usual, and so does one after an editor killed while it held it.
#   bash editor_two_editors_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
docs="$E2E_TMP/docs"
mkdir -p "$docs"
printf 'first\r\n' >"$docs/NOTES.TXT"

# Opens NOTES.TXT through the file prompt's "[New File]".
open_notes() {
  e2e_wait_for "$1" "Load a New File" || e2e_fail "$1: no file prompt"
  e2e_send "$1" Enter
  e2e_wait_for "$1" "Enter filename" || e2e_fail "$1: no name field"
  e2e_send_text "$1" "NOTES.TXT"
  e2e_send "$1" Enter
}

e2e_start a 80 25 -- env -C "$docs" "$pvx" editor --dir "$E2E_TMP/kernel-a"
open_notes a
e2e_wait_for a "first" || e2e_fail "a: the text is not shown"

e2e_start b 80 25 -- env -C "$docs" "$pvx" editor --dir "$E2E_TMP/kernel-b"
open_notes b
e2e_wait_for b "is in use by another editor!" || e2e_fail "b: not told the file is in use"
e2e_send b Enter
e2e_wait_gone b "is in use by another editor!" || e2e_fail "b: the message stayed"
e2e_wait_for b "first" || e2e_fail "b: the text is not shown read-only"

# The second editor's save: told again, then the read-only question; its
# "Write over file" only tells it again while the first holds the file.
e2e_send_text b "B"
e2e_send b F3
e2e_wait_for b "is in use by another editor!" || e2e_fail "b: the save was not refused"
e2e_send b Enter
e2e_wait_for b "Write over file" || e2e_fail "b: no read-only question"
e2e_send_text b "W"
e2e_wait_for b "is in use by another editor!" || e2e_fail "b: write over was not refused"
e2e_send b Enter
e2e_wait_for b "Write over file" || e2e_fail "b: the question did not come back"
e2e_send b Escape
e2e_wait_gone b "Write over file" || e2e_fail "b: the question stayed"
[ "$(cat "$docs/NOTES.TXT")" = $'first\r' ] || e2e_fail "b wrote the file: $(cat "$docs/NOTES.TXT")"

# The first saves and leaves.
e2e_send_text a "A"
e2e_send a F3
e2e_wait_for a "Afirst" || e2e_fail "a: the typed text is not shown"
e2e_send a F10
[ "$(e2e_wait_exit a 10)" = 0 ] || e2e_fail "a did not end"
[ "$(cat "$docs/NOTES.TXT")" = $'Afirst\r' ] || e2e_fail "a's save is not on the disk: $(cat "$docs/NOTES.TXT")"

# The second's exit question: the read-only question once more (the file
# may have changed since it was read); cancelled, then left unsaved.
e2e_send b F10
e2e_wait_for b "Save changes made?" || e2e_fail "b: no exit question"
e2e_send_text b "Y"
e2e_wait_for b "Write over file" || e2e_fail "b: saved over the first one's text without a word"
e2e_send b Escape
e2e_wait_gone b "Write over file" || e2e_fail "b: the question stayed"
e2e_send b F10
e2e_wait_for b "Save changes made?" || e2e_fail "b: no exit question after the cancelled save"
e2e_send_text b "N"
[ "$(e2e_wait_exit b 10)" = 0 ] || e2e_fail "b did not end"
[ "$(cat "$docs/NOTES.TXT")" = $'Afirst\r' ] || e2e_fail "the first one's text is lost: $(cat "$docs/NOTES.TXT")"
e2e_kill a
e2e_kill b

# Nobody holds the file now; an editor killed while holding it leaves no
# hold behind either.
for round in after-exit after-kill; do
  e2e_start c 80 25 -- env -C "$docs" "$pvx" editor --dir "$E2E_TMP/kernel-a"
  open_notes c
  e2e_wait_for c "Afirst" || e2e_fail "$round: the text is not shown"
  sleep 0.2
  e2e_screen c | grep -qF "in use" && e2e_fail "$round: told the file is in use"
  if [ "$round" = after-exit ]; then
    e2e_send c F10
    [ "$(e2e_wait_exit c 10)" = 0 ] || e2e_fail "$round: the editor did not end"
    e2e_kill c
    # An editor killed while it holds the file.
    e2e_start d 80 25 -- env -C "$docs" "$pvx" editor --dir "$E2E_TMP/kernel-b"
    open_notes d
    e2e_wait_for d "Afirst" || e2e_fail "the editor to kill did not open the file"
    # The editor is pvx's child: both go at once.
    kernel=$(e2e_pid d)
    task=$(pgrep -P "$kernel" 2>/dev/null || true)
    [ -n "$task" ] || e2e_fail "no editor task under pvx"
    kill -KILL $task "$kernel"
    e2e_wait_exit d 5 >/dev/null
    e2e_kill d
  else
    e2e_send c F10
    e2e_wait_exit c 10 >/dev/null
    e2e_kill c
  fi
done

e2e_finish
