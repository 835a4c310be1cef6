# Quit after a save that fails on a full disk, in each of the four applets
# (the real binaries in tmux, the disk filled through the full-disk shim
# while a control file exists): the applet tells the failure and stays,
# with its change still on its screen; the file on the disk is the old one,
# byte for byte, and no temporary file is left. Once the disk has room
# again, Quit once more saves the change and the applet ends with 0.
#   bash quit_after_failed_save_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
shim="$E2E_BUILD/full_disk_shim.so"
[ -f "$shim" ] || { e2e_fail "no $shim"; e2e_finish; }
# A sanitizer build lets the shim come before its runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
full="$E2E_TMP/disk-is-full"

# The first run, with room on the disk, ends with 0.
prep_ended() {
  local code
  code=$(e2e_wait_exit prep)
  e2e_kill prep
  [ "$code" = 0 ]
}

# Each applet: prepare_X makes the file the applet saves to (a run with
# room on the disk) in $kdir; start_X starts it in session s with the
# environment settings it is given; change_X makes the change that is not saved yet;
# quit_X quits as the user does (both before and after the failure);
# refuse_X answers what comes after the failure's box so that the applet
# stays; saved_X tells whether the file holds the change.
# The scheduler: a new appointment at 8:10 beside the saved one at 8:20.
prepare_scheduler() {
  e2e_start prep 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" scheduler --dir "$kdir"
  e2e_new_appointment_file prep DIARY
  e2e_add_appointment prep Dentist
  e2e_quit_scheduler prep
  prep_ended
}
start_scheduler() {
  e2e_start s 80 25 -- env "$@" PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" scheduler --dir "$kdir"
  e2e_wait_for s "Dentist" 10
}
change_scheduler() {
  e2e_send s F4
  e2e_wait_for s "╔══════════════ Appointments" || return 1
  e2e_send s Down Insert
  e2e_wait_for s "New Appointment!" || return 1
  e2e_send_text s "Barber"
  e2e_send s F9
  e2e_wait_gone s "New Appointment!"
}
quit_scheduler() { e2e_quit_scheduler s; }
refuse_scheduler() { :; }
saved_scheduler() { grep -qa "Barber" "$file" && grep -qa "Dentist" "$file"; }

# The calculator: 42 saved in X, then 1234.5.
prepare_calculator() {
  e2e_start prep 80 25 -- "$pvx" calculator --dir "$kdir"
  e2e_wait_for prep "Select desired calculator" 10 || return 1
  e2e_send prep Down Down Enter
  e2e_wait_for prep "Stat Registers" || return 1
  e2e_send_text prep "42"
  e2e_send prep Enter
  e2e_wait_for prep "X:            42.0000" || return 1
  e2e_send prep F10
  prep_ended
}
start_calculator() {
  e2e_start s 80 25 -- env "$@" "$pvx" calculator --dir "$kdir"
  e2e_wait_for s "X:            42.0000" 10
}
change_calculator() {
  e2e_send_text s "1234.5"
  e2e_send s Enter
  e2e_wait_for s "X:          1234.5000"
}
quit_calculator() { e2e_send s F10; }
refuse_calculator() { :; }
# X is the double at byte 242 of the state file.
saved_calculator() { [ "$(od -An -t f8 -j 242 -N 8 "$file" | tr -d ' ')" = 1234.5 ]; }

# The editor: words typed before the first line of a host file.
prepare_editor() {
  mkdir -p "$kdir/docs"
  printf 'old text\n' >"$file"
}
start_editor() {
  e2e_start s 80 25 -- env -C "$kdir/docs" "$@" "$pvx" editor --dir "$kdir"
  e2e_wait_for s "Load a New File" 10 || return 1
  e2e_wait_for s "NOTE.TXT" || return 1
  e2e_send s Down Enter
  e2e_wait_for s "old text"
}
change_editor() {
  e2e_send_text s "typed words "
  e2e_wait_for s "typed words old text"
}
quit_editor() {
  e2e_send s F10
  e2e_wait_for s "Save changes made?" || return 1
  e2e_send s y
}
refuse_editor() { :; }
saved_editor() { [ "$(cat "$file"; echo x)" = $'typed words old text\nx' ]; }

# The grabber: one captured screen saved, then its description typed.
# Quit is Esc out of the folder (which saves) and Esc in the menu.
prepare_grabber() {
  e2e_start prep 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
  e2e_wait_for prep "Pivora Grab Menu" 10 || return 1
  e2e_send prep F12
  for _ in $(seq 100); do [ -f "$kdir/WORK/GRAB0000.001" ] && break; sleep 0.1; done
  e2e_send prep Escape
  prep_ended
}
start_grabber() {
  e2e_start s 80 25 -- env "$@" PVX_START_TIME="2026-01-05 09:00:00" TZ=UTC "$pvx" grabber --dir "$kdir"
  e2e_wait_for s "Pivora Grab Menu" 10
}
change_grabber() {
  e2e_send s Enter
  e2e_wait_for s "001)" || return 1
  e2e_send s F6
  e2e_wait_for s "Enter/edit the image file description:" || return 1
  e2e_send_text s "Typed on a full disk"
  e2e_send s Enter
  e2e_wait_for s "001)  Typed on a full disk"
}
quit_grabber() {
  if ! e2e_screen s | grep -qF "Images in database"; then
    e2e_send s Escape
    # Leaving the folder saves; when that fails, Quit comes next all the same.
    local deadline=$((SECONDS + 5)) screen=""
    until grep -qF -e "Images in database" -e "$message" <<<"$screen"; do
      [ "$SECONDS" -lt "$deadline" ] || return 1
      sleep 0.05
      screen=$(e2e_screen s)
    done
    if grep -qF -- "$message" <<<"$screen"; then
      e2e_send s Enter
      e2e_wait_for s "Images in database" || return 1
    fi
  fi
  e2e_send s Escape
}
refuse_grabber() {
  e2e_wait_for s "Quit without saving the image database?" || return 1
  e2e_send s n
  e2e_wait_for s "Images in database" || return 1
  # The list shows the description still.
  e2e_send s Enter
  e2e_wait_for s "001)"
}
saved_grabber() { grep -qa "Typed on a full disk" "$file"; }

# applet | the file it saves (in its kernel directory) | the failure's message | on its screen after the failure
rows=(
  "scheduler|HOME/DIARY.A01|Unable to save appointments (disk full??)!|Barber"
  "calculator|WORK/CALCDATA.001|Unable to save calculator state: disk full!|X:          1234.5000"
  "editor|docs/NOTE.TXT|Disk full|typed words old text"
  "grabber|WORK/GRABBER.001|Unable to save image database!|001)  Typed on a full disk"
)

for row in "${rows[@]}"; do
  IFS='|' read -r applet name message shown <<<"$row"
  kdir="$E2E_TMP/$applet"
  file="$kdir/$name"
  "$pvx" init --dir "$kdir" --user 1 >/dev/null || { e2e_fail "$applet: pvx init failed"; continue; }
  if ! prepare_$applet || [ ! -s "$file" ]; then
    e2e_fail "$applet: the first run left no $name"
    continue
  fi
  cp "$file" "$E2E_TMP/$applet.before"

  rm -f "$full"
  start_$applet LD_PRELOAD="$shim" PVX_TEST_DISK_FULL_WHILE="$full" || e2e_fail "$applet: did not start"
  change_$applet || e2e_fail "$applet: the change was not made"
  : >"$full"
  quit_$applet || e2e_fail "$applet: Quit did not go as the user does it"
  e2e_wait_for s "$message" || e2e_fail "$applet: no \"$message\" at Quit on a full disk"
  e2e_send s Enter
  e2e_wait_gone s "$message" || e2e_fail "$applet: the failure's box stayed"
  refuse_$applet || e2e_fail "$applet: the question after the failure did not keep the applet"
  sleep 0.3
  kernel=$(e2e_pid s)
  [ "$(e2e_pane s '#{pane_dead}')" = 0 ] && pgrep -P "$kernel" -x "$applet" >/dev/null ||
    e2e_fail "$applet: ended after the failed save"
  e2e_wait_for s "$shown" || e2e_fail "$applet: its change is no longer on its screen"
  cmp -s "$file" "$E2E_TMP/$applet.before" || e2e_fail "$applet: the failed save changed $name"
  ls -a "$(dirname "$file")" | grep -q '^\.pvx-save-' && e2e_fail "$applet: the failed save left a temporary file"

  # Room on the disk again: Quit saves the change.
  rm -f "$full"
  quit_$applet || e2e_fail "$applet: the second Quit did not go as the user does it"
  code=$(e2e_wait_exit s)
  [ "$code" = 0 ] || e2e_fail "$applet: Quit with room on the disk ended with $code, not 0"
  saved_$applet || e2e_fail "$applet: the change is not in $name after Quit"
  e2e_kill s
done

e2e_finish
