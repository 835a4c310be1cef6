# The editor in a real terminal (tmux), as a new user would use it: open a
# file from the prompt, mark two lines as a block and move them, replace a
# word globally, print the text (the printer lands in the kernel
# directory's LPT1.OUT), save and quit. The files on disk are checked.
#   bash editor_blocks_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
kdir="$E2E_TMP/kernel"
work="$E2E_TMP/work"
mkdir -p "$work"
printf 'alpha one\r\nbeta two\r\ngamma three\r\ndelta four\r\nbeta five\r\n' >"$work/notes.txt"

e2e_start ed 80 25 -- env -C "$work" PVX_START_TIME="2026-01-05 09:00:00" "$E2E_BUILD/pvx" editor --dir "$kdir"
e2e_wait_for ed "Load a New File" || e2e_fail "no file prompt at start"
e2e_wait_for ed "NOTES.TXT" || e2e_fail "the file is not listed"
e2e_send ed Down
e2e_send ed Enter
e2e_wait_for ed "gamma three" || e2e_fail "the file was not loaded"

# Ctrl-K B on line 1, Ctrl-K K on line 2, Ctrl-K V on line 4: the two lines
# go in before "delta four".
e2e_send ed C-k b
e2e_send ed Down
e2e_send ed C-k k
e2e_send ed Down Down
e2e_send ed C-k v
e2e_wait_for ed "Line:    2" || e2e_fail "the cursor is not on the moved block"

# F8: replace "beta" by "BETA" from the top of the file, Global.
e2e_send ed F8
e2e_wait_for ed "Find / Replace Text" || e2e_fail "no replace form"
e2e_send_text ed "beta"
e2e_send ed Tab
e2e_send_text ed "BETA"
e2e_send ed Tab Right Right
e2e_wait_for ed "Top of File" || e2e_fail "the direction did not change"
e2e_send ed F9
e2e_wait_for ed "Select replace action:" || e2e_fail "no replace question"
e2e_send ed G
e2e_wait_for ed "2 items were changed." || e2e_fail "no replace totals"
e2e_send ed Enter
e2e_wait_gone ed "Replace Totals" || e2e_fail "the totals box stayed"

# Print menu, File, accept the setup with F9.
e2e_send ed M-p
e2e_wait_for ed "File" || e2e_fail "no Print menu"
e2e_send ed F
e2e_wait_for ed "Print Setup" || e2e_fail "no print setup form"
e2e_send ed F9
e2e_wait_gone ed "Print Setup" || e2e_fail "the print setup stayed"

# Save and quit.
e2e_send ed F3
e2e_wait_gone ed "*C:" || true
e2e_send ed F10
code=$(e2e_wait_exit ed) || e2e_fail "the editor did not end"
[ "$code" = 0 ] || e2e_fail "exit code $code"

printf 'gamma three\r\nalpha one\r\nBETA two\r\ndelta four\r\nBETA five\r\n' >"$E2E_TMP/expected.txt"
cmp -s "$work/notes.txt" "$E2E_TMP/expected.txt" || {
  e2e_fail "the saved file is not what was asked for"
  od -c "$work/notes.txt" >&2
}
printed="$kdir/LPT1.OUT"
if [ -f "$printed" ]; then
  [ "$(wc -l <"$printed")" -eq 66 ] || e2e_fail "the printout is not one 66-line page"
  sed -n 5p "$printed" | grep -q '^gamma three *'$'\r''$' || e2e_fail "the body does not start on line 5"
  sed -n 8p "$printed" | grep -q '^delta four' || e2e_fail "the printout is not the edited text"
  sed -n 65p "$printed" | grep -q 'PAGE 1' || e2e_fail "no footer on line 65"
else
  e2e_fail "nothing reached the printer"
fi
[ -z "$(ls -A "$kdir/WORK")" ] || e2e_fail "the temporary print file was left behind"
e2e_finish
