# The scheduler's screen set-up in a real terminal (tmux): the top and
# bottom line windows in the colours of the kernel's configuration file, and
# the big clock from a fixed start time.
#   bash line_windows_clock_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
kdir="$E2E_TMP/kernel"
cfg="$kdir/PVX.CFG"

"$E2E_BUILD/pvx" init --dir "$kdir" >/dev/null || e2e_fail "pvx init failed"

# Settings of the configuration file changed in place, checksum updated:
# file offset = 12 + body offset.
put_byte() { printf "\\x$(printf %02x "$2")" | dd of="$cfg" bs=1 seek="$1" conv=notrunc status=none; }
put_byte $((12 + 0x5546)) 2                      # time format 2: 24-hour with seconds
put_byte $((12 + 0x10 + 5 * 4 + 1)) $((0x4E))   # class 5 (top line) normal: yellow on red
put_byte $((12 + 0x10 + 2 * 4 + 1)) $((0x2F))   # class 2 (bottom line) normal: white on green
sum=$(od -An -v -tu1 -j12 "$cfg" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s % 65536 }')
put_byte 8 $((sum & 255))
put_byte 9 $((sum >> 8))
put_byte 10 0
put_byte 11 0

e2e_start s 80 25 -- env PVX_KERNEL_DIR="$kdir" PVX_START_TIME="2026-03-14 09:26:53" "$E2E_BUILD/pvx" scheduler
e2e_new_appointment_file s DIARY
# The scheduler draws its time as the big clock in the calendar pane
# (rows 3 to 5), in 12-hour form with AM or PM.
e2e_wait_for s "AM" || e2e_fail "no big clock on the screen"
e2e_screen s | sed -n 4p | grep -q "AM" || e2e_fail "the big clock is not on row 3: $(e2e_screen s | sed -n 3,6p)"

# Colours: SGR sequences as tmux reports them, as 256-colour indexes (the
# terminal here is tmux-256color) or as the 16 basic colours. Yellow on red
# (0x4E) on the top line, white on green (0x2F) on the bottom line, neither
# in the middle of the screen.
row_sgr() { e2e_tmux capture-pane -e -p -t s | sed -n "$(($1 + 1))p"; }
has_colours() {  # row, foreground and background as tmux names them (93 or 33, 41 ...)
  local text
  text=$(row_sgr "$1")
  grep -qE $'\e\\[[0-9;]*('"$2"')[;m]' <<<"$text" && grep -qE $'\e\\[[0-9;]*('"$3"')[;m]' <<<"$text"
}
has_colours 0 '38;5;227|93|1;33' '48;5;124|41' || e2e_fail "top line not yellow on red: $(row_sgr 0 | od -c | head -5)"
has_colours 24 '38;5;231|97|1;37' '48;5;34|42' || e2e_fail "bottom line not white on green: $(row_sgr 24 | od -c | head -5)"
if row_sgr 12 | grep -qE $'\e\\[[0-9;]*(48;5;124|48;5;34|41|42)[;m]'; then e2e_fail "the middle of the screen has a line colour"; fi

# F10 asks whether to quit; Y ends the scheduler with 0. Now and then
# tmux marks the pane dead but leaves the ended program unreaped (a zombie);
# its exit status is then read from the kernel's record of it.
exit_code_of() {
  local pid=$1 state="" code=""
  code=$(e2e_wait_exit s 5) && { echo "$code"; return; }
  state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) || { echo timeout; return; }
  set -- $state
  [ "$1" = Z ] || { echo timeout; return; }
  echo $(( ${50} >> 8 ))
}
pid=$(e2e_pid s)
e2e_send s F10
e2e_wait_for s "Exit Scheduler!" || e2e_fail "no quit question"
e2e_send s y
code=$(exit_code_of "$pid")
[ "$code" = 0 ] || e2e_fail "exit code $code"
e2e_finish
