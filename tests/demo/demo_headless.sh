#!/usr/bin/env bash
# The headless program on the Bolt demo disks: each is taken as an unknown dump of its role; a
# game on the first table (three launches and the flipper kept busy) ends in a new high score,
# which Disk 1's overlay file keeps while the image given stays untouched; the next run reads it
# back. Arguments: the program, the folder holding bolt1.adf to bolt5.adf.
set -u
prog=$1
disks=$2
source "$(dirname "$0")/../checks.sh"

# Shows the last run's streams after a failure in it.
shown=0
show() {
  [ "$failures" = "$shown" ] && return
  sed 's/^/  out: /' "$work/out"
  grep -v '^ACCESS' "$work/err" | sed 's/^/  err: /'
  shown=$failures
}

for n in 1 2 3 4 5; do cp "$disks/bolt$n.adf" "$work/bolt$n.adf"; done
images=("$work"/bolt{1,2,3,4,5}.adf)

# run CODE SCRIPT: the program on the five disks under the script, its streams in out and err.
run() {
  printf '%b' "$2" >"$work/s.txt"
  "$prog" --pref "$work/pref" --headless --script "$work/s.txt" "${images[@]}" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$1" ] || fail "exit $got, not $1"
}

# Return for each ball served, the left flipper kept busy, then Esc ends the game.
game='wait 100\nkey f1\nwait 50\n'
for ball in 1 2 3; do
  game+='key return\n'
  for flip in $(seq 1 80); do game+='wait 9\nkey shift\n'; done
done
run 0 "${game}key esc\nwait 5"
for line in "bolt1.adf: Disk 1, unknown dump" "bolt2.adf: Disk 2 (Iron Rally), unknown dump" \
    "bolt3.adf: Disk 3 (Sea Raider), unknown dump" "bolt4.adf: Disk 4 (Star Lancer), unknown dump" \
    "bolt5.adf: Disk 5 (Witch Moon), unknown dump" "dos: console: bolt: high score 1000" \
    "dos: console: bolt: table COPPER MINE from Bolt2" "dos: console: bolt: ball 1 launched"; do
  has out "$line" || fail "no line: $line"
done
score=$(sed -n 's/^dos: console: bolt: game over, score \([0-9]*\)$/\1/p' "$work/out")
[ -n "$score" ] && [ "$score" -gt 1000 ] || fail "the game did not end above the high score of 1000: '$score'"
has out "dos: console: bolt: new high score $score saved" || fail "no new high score saved"
overlay=$(ls "$work/pref/"disk1-*.overlay 2>/dev/null)
crc=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$work/bolt1.adf")
[ "$overlay" = "$work/pref/disk1-$crc.overlay" ] || fail "no overlay for Disk 1's image $crc: '$overlay'"
# One record: the sector of the high score file's data, whose 24-byte header the digits follow.
[ "$(stat -c %s "$overlay" 2>/dev/null)" = 516 ] || fail "the overlay is not one sector's record"
[ "$(dd if="$overlay" bs=1 skip=28 count=9 2>/dev/null)" = "$(printf '%08d' "$score")" ] ||
  fail "the overlay does not hold the new high score"
cmp -s "$work/bolt1.adf" "$disks/bolt1.adf" || fail "Disk 1's image was written to"
show

run 0 'wait 100'
has out "dos: console: bolt: high score $score" || fail "the high score was not read back"
show

finish
