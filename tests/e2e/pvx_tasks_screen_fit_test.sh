# The kernel's screen fits the terminal (tmux pane running pvx itself): at
# 80x25 the whole list shows; resized to 50x12 it is drawn again at once,
# without a key: every line stays short of the last column (nothing wraps),
# the list scrolls with a mark of the items below, the hint is the last
# line; Down keeps the selected item in view, the mark above appears. B
# starts the editor on the kernel's clipboard.
#   bash pvx_tasks_screen_fit_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
"$pvx" init --dir "$kdir" --program "First program=true" --program "Second program=true" \
  --program "A program with a name longer than the narrow terminal is wide=true" >/dev/null

# Every line shorter than the width, none empty where a wrapped tail would go.
lines_fit() {
  local width=$1
  e2e_screen tasks | awk -v w="$width" 'length($0) >= w { bad = 1 } END { exit bad }'
}

e2e_start tasks 80 25 -- "$pvx" --dir "$kdir"
e2e_wait_for tasks "Up, Down and Enter choose" || e2e_fail "no kernel's screen"
e2e_screen tasks | grep -q $'\u2193' && e2e_fail "a mark on a screen the list fits"
lines_fit 80 || e2e_fail "a line reaches the last column at 80x25"

e2e_resize tasks 50 12
e2e_wait_for tasks $'\u2193' || e2e_fail "not drawn again after the resize"
lines_fit 50 || { e2e_fail "a line reaches the last column at 50x12"; e2e_screen tasks >&2; }
[ "$(e2e_screen tasks | grep -c .)" -le 12 ] || e2e_fail "more lines than the terminal has"
e2e_screen tasks | tail -n 1 | grep -q "Up, Down" || e2e_fail "the hint is not the last line"

# Down through the list: the selected line stays in view, the mark above comes.
e2e_send tasks Down Down Down Down Down Down Down Down
e2e_wait_for tasks $'\u2191' || e2e_fail "no mark above after scrolling down"
lines_fit 50 || e2e_fail "a line reaches the last column after scrolling"
e2e_screen tasks | grep -q "A program with a name longer" || e2e_fail "the long name is not shown cut"
e2e_send tasks Up Up Up Up Up Up Up Up
e2e_wait_gone tasks $'\u2191' || e2e_fail "the mark above stayed at the top"

# Back to 80x25: everything again, no marks.
e2e_resize tasks 80 25
e2e_wait_gone tasks $'\u2193' || e2e_fail "the mark stayed on the large screen"
e2e_wait_for tasks "Second program" || e2e_fail "the list is not whole again"

# B starts the editor on the kernel's clipboard; the list names the file.
e2e_send tasks b
e2e_wait_for tasks 'K:\CLIPBRD.TXT' || e2e_fail "B did not start the editor on the clipboard"
e2e_send tasks F11
e2e_wait_for tasks "Task 1  Editor  CLIPBRD.TXT" || e2e_fail "the clipboard editor is not listed with its file"

e2e_send tasks q
code=$(e2e_wait_exit tasks 10)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"
e2e_finish
