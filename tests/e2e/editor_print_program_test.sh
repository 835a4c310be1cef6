# The editor prints to PRN, and PRN is LPT1: with PVX_LPT1_COMMAND set, the
# page goes to that print program (here a small script that keeps what it
# reads), one run of it per printout, and nothing to LPT1.OUT. Between two
# printouts the script's file is moved away: the second printout makes a
# new one.
#   bash editor_print_program_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
kdir="$E2E_TMP/kernel"
work="$E2E_TMP/work"
mkdir -p "$work"
printf 'first line\r\nsecond line\r\n' >"$work/memo.txt"
# The print program: appends what it reads to the file named by its
# argument, and counts its runs.
cat >"$E2E_TMP/print-to" <<'EOF'
#!/bin/sh
cat >>"$1"
echo run >>"$1.runs"
EOF
chmod +x "$E2E_TMP/print-to"
out="$E2E_TMP/printed"

e2e_start ed 80 25 -- env -C "$work" PVX_START_TIME="2026-01-05 09:00:00" \
  PVX_LPT1_COMMAND="$E2E_TMP/print-to $out" "$E2E_BUILD/pvx" editor --dir "$kdir"
e2e_wait_for ed "Load a New File" || e2e_fail "no file prompt at start"
e2e_wait_for ed "MEMO.TXT" || e2e_fail "the file is not listed"
e2e_send ed Down
e2e_send ed Enter
e2e_wait_for ed "second line" || e2e_fail "the file was not loaded"

# Print menu, File, accept the setup with F9.
print_file() {
  e2e_send ed M-p
  e2e_wait_for ed "File" || e2e_fail "no Print menu"
  e2e_send ed F
  e2e_wait_for ed "Print Setup" || e2e_fail "no print setup form"
  e2e_send ed F9
  e2e_wait_gone ed "Print Setup" || e2e_fail "the print setup stayed"
  e2e_wait_gone ed " Printing! " || e2e_fail "the printing window stayed"
}
wait_runs() {
  local deadline=$((SECONDS + 5))
  until [ "$(cat "$out.runs" 2>/dev/null | wc -l)" -ge "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

print_file
wait_runs 1 || e2e_fail "the print program did not run for the printout"
[ "$(wc -l <"$out")" -eq 66 ] || e2e_fail "the program did not get one 66-line page"
sed -n 5p "$out" | grep -q '^first line *'$'\r''$' || e2e_fail "the page's body is not the text"
sed -n 65p "$out" | grep -q 'PAGE 1' || e2e_fail "no footer on line 65"
[ ! -e "$kdir/LPT1.OUT" ] || e2e_fail "the printout went to LPT1.OUT as well"

mv "$out" "$out.first"
print_file
wait_runs 2 || e2e_fail "the second printout did not run the program again"
[ "$(wc -l <"$out" 2>/dev/null)" -eq 66 ] || e2e_fail "the second printout is not a page of its own"
[ "$(wc -l <"$out.first")" -eq 66 ] || e2e_fail "the second printout went to the moved file"

e2e_send ed F10
code=$(e2e_wait_exit ed) || e2e_fail "the editor did not end"
[ "$code" = 0 ] || e2e_fail "exit code $code"
[ "$(wc -l <"$out.runs")" -eq 2 ] || e2e_fail "$(wc -l <"$out.runs") runs of the print program, not 2"
e2e_finish
