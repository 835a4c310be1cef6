# A captured screen from end to end, as a new user goes: the scheduler runs
# under pvx, F12 and `pvx capture` take its screen, the scheduler ends; the
# grabber lists both shots, one is described, viewed (the terminal shows
# the picture in colour half blocks) and exported as a PCX file to the
# export folder, where it is the captured picture byte for byte.
#   bash grabber_capture_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

expect_code() {
  local want=$1 what=$2
  e2e_wait_for shell 'PROMPT$' || e2e_fail "no prompt after $what"
  e2e_send_text shell 'echo "code=$?"'
  e2e_send shell Enter
  e2e_wait_for shell "code=$want" || e2e_fail "$what: exit code not $want"
  e2e_send shell C-l
  e2e_wait_gone shell "code=$want" || true
}

e2e_start shell 80 25 -- env PS1='PROMPT$ ' PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC \
  bash --norc --noprofile -i
e2e_wait_for shell 'PROMPT$' || e2e_fail "no shell prompt"

e2e_send_text shell "$pvx scheduler --dir $kdir"
e2e_send shell Enter
e2e_new_appointment_file shell DIARY
e2e_wait_for shell "10Exit" || e2e_fail "the scheduler did not show its screen"

# The capture key, then the command from another terminal.
e2e_send shell F12
for _ in $(seq 50); do [ -f "$kdir/WORK/GRAB0000.001" ] && break; sleep 0.1; done
[ -f "$kdir/WORK/GRAB0000.001" ] || e2e_fail "F12 wrote no picture"
e2e_screen shell | grep -q "10Exit" || e2e_fail "the capture key changed the scheduler's screen"
out=$("$pvx" capture --dir "$kdir") || e2e_fail "pvx capture failed: $out"
[ "$out" = "pvx: captured $kdir/WORK/GRAB0001.001" ] || e2e_fail "pvx capture said: $out"
[ "$(od -An -tx1 -N4 "$kdir/WORK/GRAB0000.001" | tr -d ' ')" = 0a050101 ] ||
  e2e_fail "the picture is not a version-5 run-length PCX file"
[ "$(stat -c %s "$kdir/WORK/GRABBER.001")" = 25006 ] || e2e_fail "the image database is not 25006 bytes"

e2e_send shell F10
e2e_wait_for shell "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send shell y
expect_code 0 "the scheduler"
"$pvx" capture --dir "$kdir" 2>/dev/null && e2e_fail "pvx capture found an applet after it ended"

# The grabber: the menu shows the count, the folder the two shots.
e2e_send_text shell "$pvx grabber --dir $kdir"
e2e_send shell Enter
e2e_wait_for shell "Pivora Grab Menu" || e2e_fail "the grabber did not start"
e2e_wait_for shell "Images in database.......................                   2" || e2e_fail "the usage box does not count 2 images"
e2e_send shell Enter
e2e_wait_for shell " Image List " || e2e_fail "no Grab Folder"
e2e_wait_for shell "001)                            SCHEDULER             05 Jan 2026 09:00AM" || e2e_fail "the first shot is not listed"
e2e_wait_for shell "002)" || e2e_fail "the second shot is not listed"

# Describe the first shot.
e2e_send shell F6
e2e_wait_for shell "Enter/edit the image file description:" || e2e_fail "no description box"
e2e_send_text shell "Monday calendar"
e2e_send shell Enter
e2e_wait_for shell "001)  Monday calendar           SCHEDULER" || e2e_fail "the description was not taken"

# View it: the terminal shows half blocks in 24-bit colour; a key brings
# the list back.
e2e_send shell F2
for _ in $(seq 50); do
  e2e_tmux capture-pane -p -e -t shell | grep -q $'\xe2\x96\x80' && break
  sleep 0.1
done
e2e_tmux capture-pane -p -e -t shell | grep -q '38;2;' || e2e_fail "the picture is not shown in 24-bit colour"
e2e_screen shell | grep -q "Image List" && e2e_fail "the list still shows while viewing"
e2e_send shell Space
e2e_wait_for shell " Image List " || e2e_fail "the list did not come back after viewing"

# Export it as a new file: the name box takes no blanks.
e2e_send shell F3
e2e_wait_for shell "Export Monday calendar To What File?" || e2e_fail "no export file selector"
e2e_send shell Enter
e2e_wait_for shell "Enter filename:" || e2e_fail "no new-name box"
e2e_send_text shell "cal shot"
e2e_send shell Enter
e2e_wait_for shell " Image List " || e2e_fail "the list did not come back after the export"
for _ in $(seq 50); do [ -f "$kdir/EXPORT/CALSHOT.PCX" ] && break; sleep 0.1; done
cmp -s "$kdir/EXPORT/CALSHOT.PCX" "$kdir/WORK/GRAB0000.001" || e2e_fail "the export is not the captured picture"

# Leaving the folder saves the description; the menu's Esc ends the grabber.
e2e_send shell Escape
e2e_wait_for shell "Images in database" || e2e_fail "no menu after the folder"
e2e_send shell Escape
expect_code 0 "the grabber"
grep -q "Monday calendar" "$kdir/WORK/GRABBER.001" || e2e_fail "the description was not saved"

e2e_finish
