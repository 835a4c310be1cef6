# The terminal keeps no drift: a screen built by many partial updates (moves
# through the calendar, views opened and closed, typing, a pasted burst)
# equals, cell for cell with colours and attributes, and with the cursor,
# the same screen drawn whole after a resize, for the terminal types whose
# sequences differ most (tmux's own, xterm's with erasing and repeating,
# screen's eight colours).
#   bash screen_drift_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"

# The screen as it looks: each run of characters with the colours and
# attributes it shows in (a blank shows only its background, or its
# foreground when reversed, and an underline), from tmux's capture with
# escape sequences; the clock's rows (which change by themselves every
# second) left out.
styled_screen() {
  e2e_tmux capture-pane -e -p -t "$1" | sed '4,6d' | LC_ALL=C awk '
    function reset() { fg = "d"; bg = "d"; bold = 0; ul = 0; blink = 0; rev = 0 }
    function sgr(list,   n, p, i) {
      n = split(list, p, ";")
      if (n == 0) { reset(); return }
      for (i = 1; i <= n; i++) {
        v = p[i] + 0
        if (p[i] == "" || v == 0) reset()
        else if (v == 1) bold = 1
        else if (v == 4) ul = 1
        else if (v == 5) blink = 1
        else if (v == 7) rev = 1
        else if (v == 22) bold = 0
        else if (v == 24) ul = 0
        else if (v == 25) blink = 0
        else if (v == 27) rev = 0
        else if (v == 39) fg = "d"
        else if (v == 49) bg = "d"
        else if (v == 38 || v == 48) {
          c = (p[i + 1] == 5) ? p[i + 2] : p[i + 2] "," p[i + 3] "," p[i + 4]
          i += (p[i + 1] == 5) ? 2 : 4
          if (v == 38) fg = c; else bg = c
        } else if (v >= 30 && v <= 37) fg = v - 30
        else if (v >= 40 && v <= 47) bg = v - 40
        else if (v >= 90 && v <= 97) fg = v - 82
        else if (v >= 100 && v <= 107) bg = v - 92
      }
    }
    BEGIN { reset(); shown = "" }
    {
      line = $0; out = ""
      while (length(line) > 0) {
        if (match(line, /^\033\[[0-9;]*m/)) {
          sgr(substr(line, 3, RLENGTH - 3)); line = substr(line, RLENGTH + 1); continue
        }
        ch = substr(line, 1, 1); line = substr(line, 2)
        if (ch == " ") look = rev ? "R" fg "/" ul : "B" bg "/" ul
        else look = fg "/" bg "/" bold "/" ul "/" blink "/" rev
        if (look != shown) { out = out "<" look ">"; shown = look }
        out = out ch
      }
      print out
    }'
}
cursor() { e2e_pane "$1" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# Waits until the screen has stopped changing; prints it, then the cursor.
settled() {
  local name=$1 last="" now deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now="$(styled_screen "$name")
$(cursor "$name")"
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.3
  done
  printf '%s\n' "$last"
}

for term in tmux-256color xterm-256color screen; do
  s=${term%%-*}
  kdir="$E2E_TMP/kernel-$term"
  e2e_start "$s" 80 25 -- env TERM="$term" PVX_START_TIME="2026-01-05 09:00:00" "$pvx" scheduler --dir "$kdir"
  e2e_new_appointment_file "$s" DIARY || continue
  e2e_wait_for "$s" "10Exit" || { e2e_fail "$term: no key bar"; continue; }

  # Partial updates: days and weeks in the calendar, the other views, the
  # memo pad with typing, corrections and a pasted burst.
  for key in Right Right Right Down Right Down Left Left Up Right Right Right Right Down Down; do
    e2e_send "$s" "$key"
    sleep 0.05
  done
  e2e_send "$s" F4
  e2e_wait_for "$s" "══ Appointments" || e2e_fail "$term: F4 did not open the appointment book"
  for key in Down Down Down Up PageDown Down; do
    e2e_send "$s" "$key"
    sleep 0.05
  done
  e2e_send "$s" F5
  e2e_wait_for "$s" "Memo" || e2e_fail "$term: F5 did not open the memo pad"
  sleep 0.3
  e2e_send_text "$s" "Call the printer about paper."
  e2e_send "$s" BSpace BSpace BSpace BSpace Enter
  e2e_send_text "$s" "$(printf 'pasted line of text %.0s' $(seq 1 12))"
  e2e_send "$s" Enter Up Up End
  e2e_send_text "$s" "  ** note **"
  e2e_send "$s" Home
  sleep 0.3
  e2e_send "$s" F6
  sleep 0.3
  e2e_send "$s" F5
  sleep 0.3

  partial=$(settled "$s")

  # Drawn whole: a resize repaints everything (through the notice of a
  # terminal too small).
  e2e_resize "$s" 79 25
  e2e_wait_for "$s" "Terminal too small" || e2e_fail "$term: no notice at 79 columns"
  e2e_resize "$s" 80 25
  e2e_wait_gone "$s" "Terminal too small" || e2e_fail "$term: the notice stayed"
  whole=$(settled "$s")

  if [ "$partial" != "$whole" ]; then
    e2e_fail "$term: the screen after partial updates differs from the whole redraw"
    diff <(printf '%s\n' "$partial") <(printf '%s\n' "$whole") | head -20 >&2
  fi
  e2e_screen "$s" | grep -qF 'pasted line of text' || e2e_fail "$term: the pasted text is not on the screen"
  e2e_kill "$s"
done
e2e_finish
