# The editor as a new user meets it (tmux, 80 x 25): open a host file
# through the file prompt, turn on word wrap and '.BAK' backups, type a
# paragraph that wraps, move with Ctrl-Home, Ctrl-End and PgDn, save, and
# leave with F10. The file on disk is what was typed, with the file's own
# line ends; its backup is the old text.
#   bash editor_session_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
docs="$E2E_TMP/docs"
mkdir -p "$docs"
old=""
for i in $(seq 1 40); do old+="line $i"$'\n'; done
printf '%s' "$old" > "$docs/letter.txt"

screen_row() { e2e_screen "$1" | sed -n "$2p"; }

e2e_start e 80 25 -- env -C "$docs" "$pvx" editor --dir "$kdir"
e2e_wait_for e "Load a New File" || e2e_fail "no file prompt at the start"
e2e_wait_for e "LETTER.TXT" || e2e_fail "the prompt does not list the host file"
e2e_send e Down Enter
e2e_wait_for e "LETTER.TXT    " || e2e_fail "the file name is not on the status line"
e2e_wait_for e "line 1 " || e2e_fail "the text is not shown"

# Settings: backups as '.BAK' copies (the first field), then word wrap.
e2e_send e C-o s
e2e_wait_for e "Editor Setup" || e2e_fail "no setup form"
e2e_send e Right
e2e_wait_for e "'.BAK' copy" || e2e_fail "the backup choice did not change"
e2e_send e F9
e2e_wait_gone e "Editor Setup" || e2e_fail "the setup form stayed"
e2e_send e C-o w
e2e_wait_for e "Wrap" || e2e_fail "no Wrap mark"

# To the end; a paragraph typed on a new last line wraps before the right
# margin (column 60).
e2e_send e C-End
e2e_wait_for e "Line:   40" || e2e_fail "Ctrl-End did not reach the last line: $(screen_row e 3)"
e2e_send e End Enter
e2e_wait_for e "Line:   41" || e2e_fail "Enter made no new line"
e2e_send_text e "Dear reader, this paragraph is typed past the right margin so that it wraps."
e2e_wait_for e "so that it wraps." || e2e_fail "the typed text is not shown"
e2e_screen e | grep -qF "Dear reader, this paragraph is typed past the right margin " ||
  e2e_fail "the first line of the paragraph is not shown"
e2e_wait_for e "Line:   42" || e2e_fail "the paragraph did not wrap: $(screen_row e 3)"

# Back to the top and a window down.
e2e_send e C-Home
e2e_wait_for e "Line:    1" || e2e_fail "Ctrl-Home did not reach the first line"
e2e_send e PgDn
e2e_wait_for e "Line:   19" || e2e_fail "PgDn did not move a window down: $(screen_row e 3)"
# The cursor keeps its screen row: line 19 is now the top line.
screen_row e 6 | grep -qF "line 19 " || e2e_fail "after PgDn the top row reads: $(screen_row e 6)"

# Save, then leave: no question for a saved text.
e2e_send e F3
e2e_wait_for e "Line:   19  Col:  1  Ins Ind Wrap  Mem:" || e2e_fail "status after the save: $(screen_row e 3)"
e2e_send e F10
code=$(e2e_wait_exit e 10)
[ "$code" = 0 ] || e2e_fail "exit code $code"

expected=""
# A file whose lines end in LF alone keeps them.
for i in $(seq 1 40); do expected+="line $i"$'\n'; done
expected+=$'Dear reader, this paragraph is typed past the right margin\nso that it wraps.\n'
[ "$(cat "$docs/letter.txt"; echo x)" = "${expected}x" ] || { e2e_fail "the saved file differs"; head -3 "$docs/letter.txt" >&2; }
[ "$(cat "$docs/LETTER.BAK"; echo x)" = "${old}x" ] || e2e_fail "the backup is not the old text"
[ -e "$docs/letter.txt" ] || e2e_fail "the file lost its host name"

e2e_finish
