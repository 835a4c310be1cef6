# Links planted in the kernel directory where pvx writes its own files: at
# the names an older pvx used for its temporary files (PVX.CFG.new,
# KERNEL.INI.new, PRINTERS.DB.new) and at a clipboard file that is not
# there yet. pvx init, pvx set and pvx init --printers (the real binary)
# write nothing outside the kernel directory; the files they write are
# real files, and the links stay links to a file left as it was.
#   bash pvx_planted_links_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
pvx="$E2E_BUILD/pvx"
kdir="$E2E_TMP/kernel"
victim="$E2E_TMP/victim"
printf 'victim\n' >"$victim"
mkdir -p "$kdir/HOME"
for name in PVX.CFG.new KERNEL.INI.new HOME/PRINTERS.DB.new; do ln -s "$victim" "$kdir/$name"; done
ln -s "$E2E_TMP/made-elsewhere" "$kdir/CLIPBRD.TXT"

run() { "$pvx" "$@" >"$E2E_TMP/out" 2>&1 || e2e_fail "pvx $*: $(cat "$E2E_TMP/out")"; }
run init --dir "$kdir"
run set --dir "$kdir" --rows 43 --user 3
run init --printers --dir "$kdir"

[ "$(cat "$victim")" = victim ] || e2e_fail "the file the links name was written"
[ -e "$E2E_TMP/made-elsewhere" ] && e2e_fail "a file was made where the clipboard link points"
for name in PVX.CFG KERNEL.INI CLIPBRD.TXT HOME/PRINTERS.DB; do
  [ -f "$kdir/$name" ] && [ ! -L "$kdir/$name" ] || e2e_fail "$name is not a real file"
done
for name in PVX.CFG.new KERNEL.INI.new HOME/PRINTERS.DB.new; do
  [ -L "$kdir/$name" ] || e2e_fail "the link $name was replaced"
done
grep -q '^user = 3$' "$kdir/KERNEL.INI" || e2e_fail "the user number was not set"
[ "$(stat -c %s "$kdir/PVX.CFG")" = 24199 ] || e2e_fail "PVX.CFG is not whole"

e2e_finish
