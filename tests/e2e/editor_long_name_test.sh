# A path longer than the editor holds is refused, never cut (tmux, 80 x
# 25): at the file prompt's "[New File]" a name typed in a deep folder
# makes an 88-character path (where the temporary folder is /tmp; longer
# than the editor's 79 characters wherever it is). The message shows, the
# prompt asks again, and no file is created anywhere.
#   bash editor_long_name_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
kdir="$E2E_TMP/kernel"
work="$E2E_TMP/work"
mkdir -p "$work"
typed='DIR00001\DIR00002\DIR00003\DIR00004\DIR00005\DIR0006\NOTES1.TXT'
# Every file but the kernel's and the terminal's.
files() { find "$E2E_TMP" \( -path "$kdir" -o -name 'tmux*' \) -prune -o -print | sort; }
files_before=$(files)

e2e_start ed 80 25 -- env -C "$work" "$E2E_BUILD/pvx" editor --dir "$kdir"
e2e_wait_for ed "Load a New File" || e2e_fail "no file prompt at start"
e2e_wait_for ed "[New File]" || e2e_fail "no [New File] entry"
e2e_send ed Enter
e2e_wait_for ed "Enter filename:" || e2e_fail "no name box"
e2e_send_text ed "$typed"
e2e_send ed Enter
e2e_wait_for ed "File name too long: at most 79 characters." || e2e_fail "no message for the long path"
e2e_send ed Enter
e2e_wait_gone ed "File name too long" || e2e_fail "the message stayed"
# The prompt again, not a document under a cut name.
e2e_wait_for ed "Search Pattern" || e2e_fail "the prompt did not come back"
e2e_screen ed | grep -qF "Line:    1" && e2e_fail "a document was opened"
e2e_send ed Escape
e2e_wait_for ed "Thank you for using" || e2e_fail "no thank-you after cancelling the prompt"
code=$(e2e_wait_exit ed 10)
[ "$code" = 0 ] || e2e_fail "exit code $code"

files_after=$(files)
[ "$files_before" = "$files_after" ] || e2e_fail "files were created: $(comm -13 <(echo "$files_before") <(echo "$files_after"))"

e2e_finish
