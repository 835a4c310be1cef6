# Installed like any terminal program: cmake --install into a temporary
# prefix puts pvx alone in PREFIX/bin and the applets in
# PREFIX/libexec/pivora; pvx from the PATH prints its version and starts
# `pvx scheduler`, running the installed scheduler (not the build tree's),
# on a kernel directory of its own; F9 shows the kernel's screen, Quit ends.
#   bash pvx_tasks_install_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
prefix="$E2E_TMP/prefix"
kdir="$E2E_TMP/kernel"

cmake --install "$E2E_BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  { cat "$E2E_TMP/install.log" >&2; e2e_fail "cmake --install failed"; e2e_finish; }
[ -x "$prefix/bin/pvx" ] || e2e_fail "no bin/pvx"
for applet in scheduler calculator editor grabber; do
  [ -x "$prefix/libexec/pivora/$applet" ] || e2e_fail "no libexec/pivora/$applet"
  [ -e "$prefix/bin/$applet" ] && e2e_fail "$applet is on the PATH beside pvx"
done
path="$prefix/bin:/usr/bin:/bin"
version=$(env PATH="$path" pvx --version) || e2e_fail "pvx --version failed"
echo "$version" | grep -Eq '^pvx [0-9]+\.[0-9]+\.[0-9]+$' || e2e_fail "pvx --version printed '$version'"

e2e_start tasks 80 25 -- env PATH="$path" PVX_START_TIME="2026-01-05 09:00:00" pvx scheduler --dir "$kdir"
e2e_new_appointment_file tasks DIARY
e2e_wait_for tasks "10Exit" || e2e_fail "the installed scheduler did not start"
scheduler=$(pgrep -P "$(e2e_pid tasks)" -x scheduler)
[ "$(readlink "/proc/$scheduler/exe")" = "$(cd "$prefix/libexec/pivora" && pwd -P)/scheduler" ] ||
  e2e_fail "the scheduler that runs is not the installed one: $(readlink "/proc/$scheduler/exe")"
e2e_send tasks F9
e2e_wait_for tasks "Running tasks" || e2e_fail "F9 did not show the kernel's screen"
e2e_send tasks q
code=$(e2e_wait_exit tasks 20)
[ "$code" = 0 ] || e2e_fail "Quit: exit code $code, not 0"
e2e_finish
