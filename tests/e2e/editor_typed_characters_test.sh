# The editor's characters in a real terminal (tmux, 80 x 25): a UTF-8 file
# shows its bytes as code page 437 glyphs and keeps them; a typed character
# that code page 437 has no glyph for (the euro sign) is refused with the
# terminal's bell and leaves the text alone, while a plain letter, and the
# file prompt's silent button pause, ring none.
#   bash editor_typed_characters_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
docs="$E2E_TMP/docs"
mkdir -p "$docs"
printf 'caf\xc3\xa9\n' > "$docs/menu.txt"

# The bell of the editor's window, seen while another window is current.
bell_flag() { e2e_tmux display-message -p -t e:0 '#{window_bell_flag}'; }

e2e_start e 80 25 -- env -C "$docs" "$pvx" editor --dir "$kdir"
e2e_wait_for e "MENU.TXT" || e2e_fail "the prompt does not list the host file"
e2e_tmux set-option -g monitor-bell on
e2e_tmux new-window -t e: -- sleep 60

# The prompt's OK button pauses with a tone above hearing: no bell.
e2e_send e:0 Down Enter
e2e_wait_for e:0 "caf├⌐" || e2e_fail "the UTF-8 bytes do not show as their CP437 glyphs: $(e2e_screen e:0 | sed -n 6p)"
sleep 0.3
[ "$(bell_flag)" = 0 ] || e2e_fail "choosing the file rang the bell"

e2e_send_text e:0 "x"
e2e_wait_for e:0 "xcaf├⌐" || e2e_fail "a typed letter is not shown"
sleep 0.3
[ "$(bell_flag)" = 0 ] || e2e_fail "a typed letter rang the bell"

e2e_send_text e:0 "€"
for _ in $(seq 1 20); do [ "$(bell_flag)" = 1 ] && break; sleep 0.1; done
[ "$(bell_flag)" = 1 ] || e2e_fail "the euro sign did not ring the bell"
e2e_screen e:0 | grep -qF "xcaf├⌐ " || e2e_fail "the euro sign changed the text: $(e2e_screen e:0 | sed -n 6p)"

e2e_tmux select-window -t e:0
e2e_send e:0 F3 F10
code=$(e2e_wait_exit e:0 10)
[ "$code" = 0 ] || e2e_fail "exit code $code"
# The bytes come back as they were, with the typed letter (whatever the
# line end).
[ "$(head -1 "$docs/menu.txt" | tr -d '\r')" = $'xcaf\xc3\xa9' ] ||
  e2e_fail "the saved line is not the file's bytes and the letter: $(od -c "$docs/menu.txt" | head -2)"

e2e_finish
