#!/usr/bin/env bash
# The headless road with a real boot: a disk whose boot block loads through trackdisk and returns
# into its own code runs its frames and reports its loads; one whose boot block returns D0 = -1
# ends with the fatal report. Arguments: the program, the good disk, the failing disk.
set -u
prog=$1
disk=$2
fail=$3
source "$(dirname "$0")/../checks.sh"
show_streams=1

# The big-endian long at an address of the chip RAM dump.
long_at() { od -An -tx1 -j "$1" -N4 "$work/chip.bin" | tr -d ' \n'; }

cp "$disk" "$work/disk.adf"
"$prog" --pref "$work/pref" --headless --frames 50 --dump "$work/chip.bin" "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "the boot ended with exit $code"
for line in \
    "disk.adf: Disk 1, unknown dump" \
    "Unknown dump of Disk 1: running anyway; some hacks may stay inactive" \
    "load 1: DF0=disk1 ADF 0x000000 +0x00400 -> RAM 0x001558" \
    "load 2: DF0=disk1 ADF 0x000400 +0x00400 -> RAM 0x0059E8" \
    "load 3: DF0=disk1 ADF 0x000400 +0x00400 -> RAM 0x0059E8" \
    "load 4: DF0=disk1 ADF 0x06E000 +0x00200 -> RAM 0x0059E8" \
    "  exec -456: 2 calls" \
    "  trackdisk -30: 1 calls"; do
  has out "$line" || fail "no line: $line"
done
grep -qx 'frames 50, instructions [0-9]*, cycles [0-9]*, reads 4, loads 3' "$work/out" || fail "statistics line"
has err "ACCESS 2 3" || fail "the three transfers of the boot block's frame"
[ "$(grep -c ACCESS "$work/err")" = 1 ] || fail "ACCESS lines in frames without transfers"
[ "$(long_at $((0x5F8)))" = 0000b007 ] || fail "the code at A0 did not run"
cmp -s "$disk" "$work/disk.adf" || fail "the image file changed"
[ -z "$(ls "$work/pref")" ] || fail "the headless road wrote into the preference folder"

"$prog" --pref "$work/pref" --headless --frames 50 "$fail" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "a failing boot block ended with exit $code"
has err "fatal: bootblock returned d0 = 0xFFFFFFFF" || fail "no fatal report"

finish
