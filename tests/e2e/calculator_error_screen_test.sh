# The screen after a calculation error, in a real terminal (tmux): the
# financial calculator with empty registers, IRR chosen from the Function
# menu and Enter. The search fails; under the error box the bottom line is
# the calculator's own hint (not the menu's "press Esc to return"), the
# IRR status box is gone, and the Esc that closes the box leaves the
# calculator running. F10 then ends it with code 0.
#   bash calculator_error_screen_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
hint="Press Alt+<First Letter> to activate pulldown menus!"

bottom_line() { e2e_screen calc | sed -n 25p; }

e2e_start calc 80 25 -- env PVX_START_TIME="2026-01-05 09:00:00" "$pvx" calculator --dir "$kdir"
e2e_wait_for calc "Select desired calculator" || e2e_fail "no start menu"
e2e_send calc Enter   # "Financial calculator"
e2e_wait_for calc "Business Regs" || e2e_fail "the financial calculator did not start"
e2e_wait_for calc "$hint" || e2e_fail "no hint on the bottom line"

# Function, Financial functions, Perform a calculation: the IRR entry.
e2e_send calc M-f
e2e_wait_for calc "Financial functions" || e2e_fail "the Function menu did not open"
e2e_send calc f
e2e_wait_for calc "Perform a calculation" || e2e_fail "no Financial functions menu"
e2e_send calc a
e2e_wait_for calc "Compute Internal Rate of Ret (IRR)" || e2e_fail "no calculation menu"
e2e_wait_for calc "Select command or press Esc to return to calculator" || e2e_fail "no menu hint"
e2e_send calc Down Down Down Down Down Down
e2e_send calc Enter

e2e_wait_for calc "Invalid argument!" || e2e_fail "no error box after IRR of empty registers"
case "$(bottom_line)" in
  *"$hint"*) ;;
  *) e2e_fail "under the error box the bottom line is: $(bottom_line)" ;;
esac
e2e_screen calc | grep -qF "Calculating IRR" && e2e_fail "the IRR status box stayed behind the error box"
e2e_screen calc | sed -n 1p | grep -q "^Calculator  Function  Options" ||
  e2e_fail "the top line is not the menu bar: $(e2e_screen calc | sed -n 1p)"

# Esc closes the box; the calculator goes on.
e2e_send calc Escape
e2e_wait_gone calc "Invalid argument!" || e2e_fail "the error box stayed after Esc"
sleep 0.5
[ "$(e2e_pane calc '#{pane_dead}')" = 0 ] || e2e_fail "Esc on the error box ended the calculator"
case "$(bottom_line)" in
  *"$hint"*) ;;
  *) e2e_fail "after the box the bottom line is: $(bottom_line)" ;;
esac
e2e_send_text calc "12"
e2e_wait_for calc "X:            12.0000" || e2e_fail "typing after the error box"

e2e_send calc F10
code=$(e2e_wait_exit calc)
[ "$code" = 0 ] || e2e_fail "exit code $code after F10"
e2e_finish
