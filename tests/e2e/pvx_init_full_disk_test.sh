# pvx init on a disk that fills up (a shim loaded into the real binary lets
# so many bytes be written, then write() fails with ENOSPC): init says "No
# space left on device" and fails, and leaves no file cut short; the next
# init on a disk with room makes a whole directory. A KERNEL.INI left short
# by an older pvx is set aside as KERNEL.~00 and written anew.
#   bash pvx_init_full_disk_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
shim="$E2E_BUILD/full_disk_shim.so"
[ -f "$shim" ] || { e2e_fail "no $shim"; e2e_finish; }
# A sanitizer build lets the shim come before its runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

default_ini_size=176
config_size=24199

check_whole_directory() {
  local what=$1 kdir=$2
  local ini
  ini=$(cat "$kdir/KERNEL.INI" 2>/dev/null)
  [ "$(tail -c1 "$kdir/KERNEL.INI" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "$what: KERNEL.INI does not end with a line end"
  grep -q '^user = 1$' <<<"$ini" || e2e_fail "$what: KERNEL.INI has no user line: $ini"
  [ "$(stat -c %s "$kdir/PVX.CFG" 2>/dev/null)" = "$config_size" ] || e2e_fail "$what: PVX.CFG is not whole"
  [ -s "$kdir/HOME/PRINTERS.DB" ] || e2e_fail "$what: no printer database"
  ls -a "$kdir" "$kdir/HOME" | grep -q '^\.pvx-save-' && e2e_fail "$what: a temporary file was left"
}

# Room for: nothing, part of KERNEL.INI, KERNEL.INI and part of the printer
# database, all but the end of PVX.CFG.
for room in 0 100 $((default_ini_size + 1000)) $((default_ini_size + 2314 + config_size - 1)); do
  kdir="$E2E_TMP/room-$room"
  code=0
  env LD_PRELOAD="$shim" PVX_TEST_DISK_ROOM="$room" "$pvx" init --dir "$kdir" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
  [ "$code" = 1 ] || e2e_fail "room $room: init ended with $code, not 1"
  grep -q "No space left on device" "$E2E_TMP/err" || e2e_fail "room $room: not told the disk is full: $(cat "$E2E_TMP/err")"
  grep -q "Input/output error" "$E2E_TMP/err" && e2e_fail "room $room: a full disk told as an I/O error"
  grep -q "ready" "$E2E_TMP/out" && e2e_fail "room $room: init said it was ready"
  for f in KERNEL.INI PVX.CFG HOME/PRINTERS.DB; do
    if [ -f "$kdir/$f" ]; then
      case $f in
        PVX.CFG) [ "$(stat -c %s "$kdir/$f")" = "$config_size" ] || e2e_fail "room $room: $f cut short" ;;
        KERNEL.INI) [ "$(stat -c %s "$kdir/$f")" = "$default_ini_size" ] || e2e_fail "room $room: $f cut short" ;;
      esac
    fi
  done
  # With room again, init makes it whole.
  "$pvx" init --dir "$kdir" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || e2e_fail "room $room: the init after failed: $(cat "$E2E_TMP/err")"
  grep -q "Kernel directory ready" "$E2E_TMP/out" || e2e_fail "room $room: the init after did not say ready"
  check_whole_directory "room $room" "$kdir"
done

# A KERNEL.INI an older pvx left short (a full disk at byte 100).
kdir="$E2E_TMP/short"
"$pvx" init --dir "$kdir" >/dev/null 2>&1 || e2e_fail "short: the first init failed"
head -c 100 "$kdir/KERNEL.INI" >"$E2E_TMP/short.ini"
cp "$E2E_TMP/short.ini" "$kdir/KERNEL.INI"
code=0
"$pvx" init --dir "$kdir" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
[ "$code" = 0 ] || e2e_fail "short: init ended with $code: $(cat "$E2E_TMP/err")"
grep -q "kept as $kdir/KERNEL.~00" "$E2E_TMP/err" || e2e_fail "short: not told where the damaged file went: $(cat "$E2E_TMP/err")"
cmp -s "$E2E_TMP/short.ini" "$kdir/KERNEL.~00" || e2e_fail "short: KERNEL.~00 is not the short file"
check_whole_directory "short" "$kdir"

e2e_finish
