# A home folder that cannot be written (tmux, pvx scheduler): the
# appointment file there is read and opens read-only with the read-only
# message, never as a file "in use by another scheduler", and is left as it
# was. The folder is made read-only by its permissions, or where those stop
# nobody (root), by a read-only mount of it in a mount namespace of the
# scheduler's own.
#   bash sched_readonly_home_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
home="$kdir/HOME"

# A first session writes an appointment into DIARY.A01.
e2e_start first 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
e2e_new_appointment_file first DIARY
e2e_wait_for first "10Exit" || e2e_fail "the scheduler did not start"
e2e_add_appointment first Dentist
e2e_quit_scheduler first
code=$(e2e_wait_exit first)
[ "$code" = 0 ] || e2e_fail "the first scheduler ended with $code"
grep -q Dentist "$home/DIARY.A01" || e2e_fail "the appointment was not saved"
before=$(md5sum <"$home/DIARY.A01")

if [ "$(id -u)" != 0 ]; then
  chmod a-w "$home"
  e2e_start second 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
elif unshare -m true 2>/dev/null; then
  e2e_start second 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" unshare -m --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$0" scheduler --dir "$2"' "$pvx" "$home" "$kdir"
else
  echo "skipped: no way to make a folder read-only here (root without mount namespaces)"
  e2e_finish
fi
e2e_wait_for second "Appointment file 'DIARY.A01' is read-only! Changes cannot be saved." ||
  e2e_fail "the file in the read-only folder did not open read-only"
e2e_screen second | grep -qF "in use" && e2e_fail "the read-only folder was taken for a file in use"
e2e_send second Enter
# The settings file cannot be saved there either: that is told too.
e2e_wait_for second "Unable to save scheduler configuration" && e2e_send second Enter
e2e_wait_for second "10Exit" || e2e_fail "the scheduler did not open the file"
e2e_wait_for second "Dentist" || e2e_fail "the file was not read"
e2e_quit_scheduler second
code=$(e2e_wait_exit second)
[ "$code" = 0 ] || e2e_fail "the scheduler on the read-only folder ended with $code"
[ "$(md5sum <"$home/DIARY.A01")" = "$before" ] || e2e_fail "the file in the read-only folder changed"
chmod u+w "$home"

e2e_finish
