#!/usr/bin/env bash
# save_failures.sh - a save that cannot be written whole is reported with its reason and leaves
# the old file as it was: the headless program runs the saving game (Disk 1's overlay rewritten
# after every frame) under a file-size limit with SIGXFSZ ignored, where writes past the limit fail
# as on a full disk. A state larger than the limit and an overlay larger than it must each keep
# their old file byte for byte, leave no temporary file, never be reported as saved, and end the
# run with an error.
# Arguments: the program, the saver's disk.
set -u
prog=$1
disk=$2
source "$(dirname "$0")/../checks.sh"
show_streams=tail

# run KB SCRIPT: the program on the saver's disk with the script's lines; writes past KB kibibytes
# fail (0: no limit). The output files stay far below any limit used here.
run() {
  printf "$2" >"$work/script.txt"
  (
    trap '' XFSZ
    [ "$1" = 0 ] || ulimit -f "$1"
    exec "$prog" --pref "$work/pref" --headless --state "$work/state.sav" --script "$work/script.txt" "$work/disk.adf"
  ) >"$work/out" 2>"$work/err"
}

cp "$disk" "$work/disk.adf"
run 0 'wait 30\nstate save\nquit\n' || fail "the first save ended with exit $?"
overlay=$(ls "$work"/pref/disk1-*.overlay 2>/dev/null | head -n 1)
[ -n "$overlay" ] || fail "the game's saves never reached the overlay file"
cp "$work/state.sav" "$work/old.sav"
[ "$(stat -c %s "$work/old.sav")" -gt 2000000 ] || fail "the state is too small for the limit below"

# A state of 4.3 MB under a limit of 2000 KB: a later frame's state is refused whole.
run 2000 'wait 40\nstate save\nquit\n'
code=$?
[ "$code" = 2 ] || fail "a state not written ended with exit $code"
grep -qx "cannot write the state $work/state.sav: $work/state.sav.[0-9]*-[0-9]*.tmp: File too large" "$work/err" ||
  fail "no failure naming the temporary with its reason"
grep -q '^state saved to' "$work/out" && fail "a state not written was reported as saved"
cmp -s "$work/old.sav" "$work/state.sav" || fail "the old state was changed"
ls "$work" | grep -q '\.tmp$' && fail "the temporary state was left behind"

# An overlay of 34 records (17,544 bytes) under a limit of 16 KB: every frame's write fails, is
# reported, and the run goes on, to end with exit 1: the game's saves were lost.
cp "$overlay" "$work/old.overlay"
run 16 'wait 20\nquit\n'
code=$?
[ "$code" = 1 ] || fail "overlay failures ended the run with exit $code"
grep -qx "cannot write $overlay: $overlay.[0-9]*-[0-9]*.tmp: File too large" "$work/err" || fail "no overlay failure with its reason"
[ "$(grep -c '^frames 20,' "$work/out")" = 1 ] || fail "the run did not go on to its end"
cmp -s "$work/old.overlay" "$overlay" || fail "the old overlay was changed"
[ -z "$(ls "$work/pref" | grep -v '\.overlay$')" ] || fail "files left in the preference folder: $(ls "$work/pref")"

# Both old files still serve: the state loads at its own frame.
run 0 'state load\nquit\n' || fail "the kept state does not load"
grep -qxF "state loaded from $work/state.sav (frame 30)" "$work/out" || fail "the kept state is not the first one"

# The program reads a state into a buffer of the build's state size: one byte more is refused.
printf 'x' >>"$work/state.sav"
run 0 'state load\nquit\n'
code=$?
[ "$code" = 2 ] || fail "a state one byte too long ended with exit $code"
grep -qxF "$work/state.sav: oversized (extra bytes after the state)" "$work/err" ||
  fail "a state one byte too long was not refused"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" = 0 ]
