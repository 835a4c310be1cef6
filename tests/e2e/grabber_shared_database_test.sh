# One image database, several programs on it, each a real process: a
# grabber holds it; a second grabber started beside it is told, shows the
# images and changes nothing; a scheduler under another pvx captures its
# screen while the first grabber has a description typed but not saved.
# When the first grabber saves, the description and the capture's record
# are both in the file: no record is lost, no picture deleted.
#   bash grabber_shared_database_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
db="$kdir/WORK/GRABBER.001"

record_count() { od -An -tu2 -j4 -N2 "$db" | tr -d ' '; }

wait_file() {
  for _ in $(seq 50); do [ -f "$1" ] && return 0; sleep 0.1; done
  return 1
}

# The first grabber captures its own screen twice (two records), opens the
# folder and describes the first one, not saved yet.
e2e_start first 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
e2e_wait_for first "Pivora Grab Menu" || e2e_fail "the first grabber did not start"
e2e_send first F12
wait_file "$kdir/WORK/GRAB0000.001" || e2e_fail "F12 wrote no picture"
e2e_send first F12
wait_file "$kdir/WORK/GRAB0001.001" || e2e_fail "the second F12 wrote no picture"
e2e_send first Enter
e2e_wait_for first "002)" || e2e_fail "the first grabber does not list its two captures"
e2e_send first F6
e2e_wait_for first "Enter/edit the image file description:" || e2e_fail "no description box"
e2e_send_text first "Mine"
e2e_send first Enter
e2e_wait_for first "001)  Mine" || e2e_fail "the description was not taken"
[ "$(record_count)" = 2 ] || e2e_fail "the database does not hold the two captures: $(record_count)"
before=$(cksum <"$db")

# The second grabber: told, the images shown, nothing changed.
e2e_start second 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
e2e_wait_for second "is in use by another grabber!" || e2e_fail "the second grabber was not told"
e2e_screen second | grep -qF "Image database 'K:\\WORK\\grabber.001' is in use by another grabber!" ||
  e2e_fail "the message does not name the database"
e2e_send second Enter
e2e_wait_for second "Pivora Grab Menu" || e2e_fail "the second grabber did not go on to its menu"
e2e_send second Enter
e2e_wait_for second "002)" || e2e_fail "the second grabber does not list the images"
e2e_send second F4
e2e_wait_for second "is in use by another grabber!" || e2e_fail "the second grabber let a delete begin"
e2e_send second Enter
e2e_send second Escape
e2e_wait_for second "Images in database" || e2e_fail "no menu after the second grabber's folder"
e2e_send second Escape
code=$(e2e_wait_exit second)
[ "$code" = 0 ] || e2e_fail "the second grabber ended with $code"
[ "$(cksum <"$db")" = "$before" ] || e2e_fail "the second grabber wrote the database"
[ -f "$kdir/WORK/GRAB0000.001" ] && [ -f "$kdir/WORK/GRAB0001.001" ] || e2e_fail "a picture is gone"

# A scheduler under another pvx captures its screen while the first
# grabber still has its description unsaved.
e2e_start sched 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file sched DIARY
e2e_wait_for sched "10Exit" || e2e_fail "the scheduler did not start"
e2e_send sched F12
wait_file "$kdir/WORK/GRAB0002.001" || e2e_fail "the scheduler's F12 wrote no picture"
for _ in $(seq 50); do [ "$(record_count)" = 3 ] && break; sleep 0.1; done
[ "$(record_count)" = 3 ] || e2e_fail "the capture beside a running grabber was not recorded: $(record_count)"

# The first grabber leaves its folder and saves: its description and the
# scheduler's record are both kept.
e2e_send first Escape
e2e_wait_for first "Images in database.......................                   3" ||
  e2e_fail "the first grabber did not take in the capture when it saved"
[ "$(record_count)" = 3 ] || e2e_fail "the save lost the capture: $(record_count) records"
grep -q "Mine" "$db" || e2e_fail "the description was not saved"
grep -q "SCHEDULER" "$db" || e2e_fail "the scheduler's record is gone"
e2e_send first Enter
e2e_wait_for first "003)                            SCHEDULER" || e2e_fail "the folder does not list the capture"
e2e_send first Escape
e2e_wait_for first "Images in database" || e2e_fail "no menu"
e2e_send first Escape
code=$(e2e_wait_exit first)
[ "$code" = 0 ] || e2e_fail "the first grabber ended with $code"
[ "$(record_count)" = 3 ] || e2e_fail "the database lost a record at the end: $(record_count)"
for n in 0 1 2; do [ -f "$kdir/WORK/GRAB000$n.001" ] || e2e_fail "picture $n is gone"; done

# Now that the first one has ended, a new grabber holds the database.
e2e_start third 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
e2e_wait_for third "Pivora Grab Menu" || e2e_fail "the third grabber did not start"
e2e_screen third | grep -q "in use by another grabber" && e2e_fail "the first grabber's hold outlived it"
e2e_send third Escape
e2e_wait_exit third >/dev/null

e2e_send sched F10
e2e_wait_for sched "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send sched y
e2e_wait_exit sched >/dev/null

e2e_finish
