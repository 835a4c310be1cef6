# The grabber picks up screens captured while it was put aside (tmux pane
# running pvx itself): the grabber started from the kernel's screen shows
# no images; F11, the calculator started, its screen captured with F12;
# back in the grabber (resumed from the kernel's screen) the database it
# reloaded lists that image. Resumed, it keeps the caller it had (none):
# when it ends, the kernel's screen comes back. A grabber the calculator
# calls (started after F11 in it) returns to the calculator by ending.
#   bash pvx_tasks_grabber_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"

images_line() { e2e_screen tasks | grep -o 'Images in database\.*  *[0-9]*'; }

e2e_start tasks 80 25 -- "$pvx" --dir "$kdir"
e2e_wait_for tasks "Q  Quit" || e2e_fail "pvx did not open on the kernel's screen"
e2e_send tasks g
e2e_wait_for tasks "Pivora Grab Menu" || e2e_fail "the grabber did not start"
[ "$(images_line | grep -o '[0-9]*$')" = 0 ] || e2e_fail "a new grabber shows images: $(images_line)"

e2e_send tasks F11
e2e_wait_for tasks "Task 1  Grabber" || e2e_fail "F11 did not show the kernel's screen"
e2e_send tasks c
e2e_wait_for tasks "Select desired calculator" || e2e_fail "the calculator did not start"
e2e_send tasks Down Down Enter
e2e_wait_for tasks "Stat Registers" || e2e_fail "the scientific calculator did not start"
e2e_send tasks F12
for _ in $(seq 40); do ls "$kdir"/WORK/GRAB* >/dev/null 2>&1 && break; sleep 0.1; done
ls "$kdir"/WORK/GRAB* >/dev/null 2>&1 || e2e_fail "F12 captured no picture"

e2e_send tasks F11
e2e_wait_for tasks "Task 2  Calculator" || e2e_fail "F11 in the calculator did not show the kernel's screen"
e2e_send tasks 1
e2e_wait_for tasks "Pivora Grab Menu" || e2e_fail "the grabber did not come back"
e2e_send tasks Enter
e2e_wait_for tasks " Image List " || e2e_fail "no Grab Folder"
e2e_wait_for tasks "001)" || e2e_fail "the grabber did not reload its database: the capture is not listed"
e2e_wait_for tasks "CALCULAT" || e2e_fail "the listed capture is not the calculator's"

# The grabber ends: started from the kernel's screen, it goes back there.
e2e_send tasks Escape
e2e_wait_gone tasks " Image List " || e2e_fail "the Grab Folder stayed"
e2e_send tasks F10
e2e_wait_for tasks "Task 2  Calculator" || e2e_fail "the kernel's screen did not come back when the grabber ended"
e2e_screen tasks | grep -qF "Task 1  Grabber" && e2e_fail "the ended grabber is still listed"

# A grabber called by the calculator returns to it by ending.
e2e_send tasks 2
e2e_wait_for tasks "Stat Registers" || e2e_fail "the calculator did not come back"
e2e_send tasks F11
e2e_wait_for tasks "Task 2  Calculator" || e2e_fail "F11 in the calculator did not show the kernel's screen"
e2e_send tasks g
e2e_wait_for tasks "Pivora Grab Menu" || e2e_fail "the called grabber did not start"
e2e_send tasks F10
e2e_wait_for tasks "Stat Registers" || e2e_fail "the calculator did not come back when the grabber it called ended"
e2e_send tasks F9
e2e_wait_for tasks "Task 2  Calculator" || e2e_fail "F9 did not show the kernel's screen"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"

e2e_finish
