# pvx set on the real binaries: the settings it writes reach the scheduler
# (clock format, a named colour scheme and one class changed on top of it);
# bad values and a damaged configuration file change nothing.
#   bash pvx_set_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
kdir="$E2E_TMP/kernel"
cfg="$kdir/PVX.CFG"
pvx="$E2E_BUILD/pvx"

"$pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"
"$pvx" set --dir "$kdir" --time-format 2 --colours dark --colour top-line=0x4E,0x4E,0x07,0x74 ||
  e2e_fail "pvx set failed"
cp "$cfg" "$E2E_TMP/good"

# Refused: exit code 2, the file as it was.
for args in "--rows 28" "--time-format 5" "--colour 9=1,2,3,4" "--sound loud" "--program NoCommand" "--frobnicate"; do
  # shellcheck disable=SC2086
  "$pvx" set --dir "$kdir" --date-format 1 $args 2>/dev/null
  code=$?
  [ "$code" = 2 ] || e2e_fail "pvx set $args: exit code $code"
  cmp -s "$E2E_TMP/good" "$cfg" || e2e_fail "pvx set $args changed the file"
done

# The scheduler takes the file: the top line yellow on red (the class
# given), the bottom line black on cyan (the dark scheme). (The scheduler's
# own clock is the big clock, always in 12-hour form; the time format set
# here is checked through the applets' reader in the unit tests.)
e2e_start s 80 25 -- env PVX_KERNEL_DIR="$kdir" PVX_START_TIME="2026-03-14 21:26:53" "$pvx" scheduler
e2e_new_appointment_file s DIARY
e2e_wait_for s "PM" || e2e_fail "no big clock on the screen"
row_sgr() { e2e_tmux capture-pane -e -p -t s | sed -n "$(($1 + 1))p"; }
has_colours() {  # row, foreground and background as tmux names them
  local text
  text=$(row_sgr "$1")
  grep -qE $'\e\\[[0-9;]*('"$2"')[;m]' <<<"$text" && grep -qE $'\e\\[[0-9;]*('"$3"')[;m]' <<<"$text"
}
has_colours 0 '38;5;227|93|1;33' '48;5;124|41' || e2e_fail "top line not yellow on red: $(row_sgr 0 | od -c | head -5)"
has_colours 24 '38;5;16|30' '48;5;37|46' || e2e_fail "bottom line not black on cyan: $(row_sgr 24 | od -c | head -5)"
e2e_send s F10
e2e_wait_for s "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send s y
code=$(e2e_wait_exit s 5)
[ "$code" = 0 ] || e2e_fail "scheduler exit code $code"

# A damaged file is reported (exit code 1) and left as it is.
printf 'x' | dd of="$cfg" bs=1 seek=500 conv=notrunc status=none
cp "$cfg" "$E2E_TMP/damaged"
message=$("$pvx" set --dir "$kdir" --rows 50 2>&1)
code=$?
[ "$code" = 1 ] || e2e_fail "pvx set on a damaged file: exit code $code"
grep -q "damaged" <<<"$message" || e2e_fail "pvx set on a damaged file says: $message"
cmp -s "$E2E_TMP/damaged" "$cfg" || e2e_fail "pvx set changed the damaged file"
e2e_finish
