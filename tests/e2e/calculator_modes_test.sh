# The financial and tape calculators in a real terminal (tmux), as a new
# user meets them: pvx starts the calculator, the start menu picks the
# financial calculator, a loan payment is computed with CALC; the menu
# switches to the tape calculator, a column of sums is added up and the
# tape written to a new file through the file selector; F10 ends it.
#   bash calculator_modes_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
mkdir -p "$E2E_TMP/work"

e2e_start calc 80 25 -- env -C "$E2E_TMP/work" PVX_START_TIME="2026-01-05 09:00:00" \
  "$pvx" calculator --dir "$kdir"
e2e_wait_for calc "Select desired calculator" || e2e_fail "no start menu"
e2e_send calc Enter   # "Financial calculator", the first item
e2e_wait_for calc "END  MDY  S" || e2e_fail "the financial calculator did not start"
e2e_wait_for calc "Business Regs" || e2e_fail "no business registers"

# A loan of 1000 over 12 periods at 1 % per period.
e2e_send_text calc "12"
e2e_send calc C-n
e2e_send_text calc "1"
e2e_send calc C-i
e2e_send_text calc "1000"
e2e_send calc C-p
e2e_send_text calc "0"
e2e_send calc C-f
e2e_wait_for calc "PV:         1000.0000" || e2e_fail "PV not set"
e2e_send calc M-F3
e2e_wait_for calc "Select Financial Calculation" || e2e_fail "CALC did not open its menu"
e2e_send calc E
e2e_wait_for calc "PMT:          -88.8488" || e2e_fail "no payment of -88.8488"
e2e_wait_gone calc "Select Financial Calculation" || e2e_fail "the CALC menu stayed open"
# BEGIN mode: the payment at the start of each period.
e2e_send calc C-F1
e2e_wait_for calc "BEGIN  MDY  S" || e2e_fail "Ctrl-F1 did not switch to BEGIN"
e2e_send calc M-F3
e2e_wait_for calc "Select Financial Calculation" || e2e_fail "CALC did not open again"
e2e_send calc E
e2e_wait_for calc "PMT:          -87.9691" || e2e_fail "no BEGIN payment of -87.9691"

# The tape calculator from the Calculator menu.
e2e_send calc M-c
e2e_wait_for calc "Tape calculator" || e2e_fail "the Calculator menu did not open"
e2e_send calc T
e2e_wait_for calc "Commands" || e2e_fail "the tape calculator did not start"
e2e_send_text calc "12.5+7.25+3="
e2e_wait_for calc "22.7500 T" || e2e_fail "no total 22.7500 on the tape"
e2e_send_text calc "200+10%"
e2e_wait_for calc "220.0000 T" || e2e_fail "no total 220.0000 after the percentage"

# F8: the file selector, "[New File]", then the name.
e2e_send calc F8
e2e_wait_for calc "Write Tape to Which File?" || e2e_fail "F8 did not ask for a file"
e2e_wait_for calc "[New File]" || e2e_fail "no [New File] entry"
e2e_send calc Enter
e2e_wait_for calc "Enter filename:" || e2e_fail "no name prompt"
e2e_send_text calc "SUMS.TXT"
e2e_send calc Enter
e2e_wait_gone calc "Enter filename:" || e2e_fail "the name prompt stayed open"
# The file is complete once its 11th line (the empty one after the total)
# is there.
for _ in $(seq 50); do
  [ "$(wc -l <"$E2E_TMP/work/SUMS.TXT" 2>/dev/null)" = 11 ] && break
  sleep 0.1
done
expected=$(printf '%20s +\r\n%20s +\r\n%20s  \r\n' 12.5000 7.2500 3.0000)
got=$(head -3 "$E2E_TMP/work/SUMS.TXT" 2>/dev/null)
[ "$got" = "$expected" ] || e2e_fail "SUMS.TXT does not begin with the three numbers: $(cat -A "$E2E_TMP/work/SUMS.TXT" 2>/dev/null | head -5)"
grep -q "22.7500 T" "$E2E_TMP/work/SUMS.TXT" 2>/dev/null || e2e_fail "SUMS.TXT has no total"
grep -q "220.0000 T" "$E2E_TMP/work/SUMS.TXT" 2>/dev/null || e2e_fail "SUMS.TXT has no second total"
[ "$(wc -l <"$E2E_TMP/work/SUMS.TXT")" = 11 ] || e2e_fail "SUMS.TXT does not hold the 11 tape lines"

# F10 saves the state and ends the calculator with code 0.
e2e_send calc F10
code=$(e2e_wait_exit calc)
[ "$code" = 0 ] || e2e_fail "exit code $code after F10"
[ "$(stat -c %s "$kdir/WORK/CALCDATA.000" 2>/dev/null || stat -c %s "$kdir/WORK/CALCDATA.001" 2>/dev/null)" = 524 ] ||
  e2e_fail "no 524-byte state file in $(ls "$kdir/WORK" 2>/dev/null)"

e2e_finish
