#!/usr/bin/env bash
# vbr_states.sh - the vector base the program moved goes wherever the machine goes: the headless
# program runs the vbr program (it moves VBR a second in, then prints its count of vertical
# blanks every ten frames) plainly; saved after the move and loaded in a new process; with
# --run-ahead 2; and stepped back by `rewind` to before the move. Each prints what the plain run
# printed: the counts go on.
# Arguments: the program, the vbr program's disk.
set -u
prog=$1
disk=$2
source "$(dirname "$0")/../checks.sh"
fail() {
  echo "FAIL: $*"
  grep -v '^ACCESS' "$work/$name.err" | tail -n 6 | sed 's/^/  err: /'
  failures=$((failures + 1))
}

# run NAME SCRIPT [OPTION...]: NAME.out and NAME.err hold the run's streams, NAME.lines the
# program's lines from its last "moved" line on.
run() {
  name=$1
  printf "$2" >"$work/$name.script"
  shift 2
  "$prog" --headless --pref "$work/pref" --state "$work/state.sav" --script "$work/$name.script" "$@" "$disk" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name: exit $?"
  awk '/^dos: console: vbr: moved/ { lines = "" } /^dos: console: vbr:/ { lines = lines $0 "\n" }
       END { printf "%s", lines }' "$work/$name.out" >"$work/$name.lines"
}
# same NAME WANTED: NAME.lines are the lines in WANTED, else a failure showing the first differences.
same() {
  cmp -s "$work/$1.lines" "$work/$2" || fail "$1: $(diff "$work/$2" "$work/$1.lines" | head -n 4)"
}

run plain 'wait 150\nstate save\nwait 100\n'
[ "$(grep -c 'interrupts$' "$work/plain.lines")" -gt 15 ] || fail "the plain run printed too few counts"
[ "$(tail -n 1 "$work/plain.lines")" != "$(sed -n 2p "$work/plain.lines")" ] || fail "the plain run's count stood still"

# Loaded, the program goes on from the frame saved: with the plain run's lines after its save.
run loaded 'state load\nwait 100\n'
awk 'f && /^dos: console: vbr:/ { print } /^state saved to/ { f = 1 }' "$work/plain.out" >"$work/after-save"
grep -q 'interrupts$' "$work/after-save" || fail "the plain run printed nothing after its save"
same loaded after-save

run ahead 'wait 250\n' --run-ahead 2
same ahead plain.lines

# Back from frame 150 to frame 40, before the move: the program moves again and counts on.
run rewound 'wait 150\nrewind 110\nwait 210\n'
[ "$(grep -c '^dos: console: vbr: moved' "$work/rewound.out")" = 2 ] || fail "rewind: not back to before the move"
same rewound plain.lines

finish
