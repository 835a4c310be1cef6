# The grabber on a disk that is full (files may not grow past 16 KB, the
# database is 25006 bytes): leaving the folder says the save failed, Quit
# tries again, says so again and asks before the description typed is given
# up; No keeps the grabber running with it. SIGTERM then ends the grabber
# with the error on standard error and a non-zero exit code, the old
# database whole.
#   bash grabber_failed_save_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
db="$kdir/WORK/GRABBER.001"
errors="$E2E_TMP/errors.txt"

# One captured screen, saved while the disk still has room.
e2e_start setup 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
e2e_wait_for setup "Pivora Grab Menu" || e2e_fail "the grabber did not start"
e2e_send setup F12
for _ in $(seq 50); do [ -f "$kdir/WORK/GRAB0000.001" ] && break; sleep 0.1; done
e2e_send setup Escape
code=$(e2e_wait_exit setup)
[ "$code" = 0 ] || e2e_fail "the first grabber ended with $code"
[ "$(stat -c %s "$db")" = 25006 ] || e2e_fail "no database to start from"
before=$(cksum <"$db")

# A write past the limit fails with EFBIG (SIGXFSZ ignored, as a full disk
# fails a write).
e2e_start full 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC bash -c \
  'trap "" XFSZ; ulimit -f 16; exec "$0" grabber --dir "$1" 2>"$2"' "$pvx" "$kdir" "$errors"
e2e_wait_for full "Pivora Grab Menu" || e2e_fail "the grabber did not start on the full disk"
e2e_send full Enter
e2e_wait_for full "001)" || e2e_fail "no list"
e2e_send full F6
e2e_wait_for full "Enter/edit the image file description:" || e2e_fail "no description box"
e2e_send_text full "Typed on a full disk"
e2e_send full Enter
e2e_wait_for full "001)  Typed on a full disk" || e2e_fail "the description was not taken"
e2e_send full Escape
e2e_wait_for full "Unable to save image database!" || e2e_fail "leaving the folder did not say the save failed"
e2e_send full Enter
e2e_wait_for full "Images in database" || e2e_fail "no menu after the failed save"
e2e_send full Escape
e2e_wait_for full "Unable to save image database!" || e2e_fail "Quit did not try to save again"
e2e_send full Enter
e2e_wait_for full "Quit without saving the image database?" || e2e_fail "Quit did not ask before giving up the changes"
e2e_send full n
e2e_wait_for full "Images in database" || e2e_fail "No did not keep the grabber running"
e2e_send full Enter
e2e_wait_for full "001)  Typed on a full disk" || e2e_fail "the description is gone from the running grabber"
[ "$(cksum <"$db")" = "$before" ] || e2e_fail "the failed saves changed the database"

kill -TERM "$(e2e_pid full)"
code=$(e2e_wait_exit full)
[ "$code" != 0 ] && [ "$code" != timeout ] || e2e_fail "SIGTERM with a failed save ended with $code"
grep -q "Unable to save image database!" "$errors" || e2e_fail "no error on standard error: $(cat "$errors")"
[ "$(cksum <"$db")" = "$before" ] || e2e_fail "the database is not the old one after SIGTERM"
ls -a "$kdir/WORK" | grep -q '^\.pvx-save-' && e2e_fail "a temporary file was left behind"

e2e_finish
