#!/usr/bin/env bash
# The headless program under input scripts, on the probe's disk (its Startup-Sequence runs the
# probe, which prints the keys and buttons it gets and draws stripes on Space): clicks, keys and
# shots with the PNGs decoded by an independent reader and compared with the probe's bitplanes in
# the chip RAM dump; states; and the exit codes 0, 1, 2 and 3 with their lines, scripts refused
# among them.
# Arguments: the program, the probe's disk, the PNG reader.
set -u
prog=$1
disk=$2
reader=$3
source "$(dirname "$0")/../checks.sh"
show_streams=1

# run CODE SCRIPT [OPTIONS...]: the script from a file, the program's streams in out and err.
run() {
  local code=$1 script=$2
  shift 2
  printf '%b' "$script" >"$work/s.txt"
  "$prog" --pref "$work/pref" --headless --script "$work/s.txt" "$@" "$work/disk.adf" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$code" ] || fail "exit $got, not $code, for: $script"
}

cp "$disk" "$work/disk.adf"
shots=$work/shots

# Shots before and after the probe draws, a click and keys between them.
run 0 '# the probe is up when its sprite shows\nuntil colours 2 500\nshot first\nkey space\nuntil colours 5 50\nclick 150 60\nkey a\nwait 3\nshot second\nshot again' \
  --shot-dir "$shots" --dump "$work/chip.bin"
matches out "shot $shots/first.png (frame [0-9]*, 2 colours)" || fail "no line for the first shot"
matches out "shot $shots/second.png (frame [0-9]*, 5 colours)" || fail "no line for the second shot"
for line in "dos: console: key 0x40" "dos: console: key 0xc0" "dos: console: button 0x68 at 150,60" \
    "dos: console: button 0xe8 at 150,60" "dos: console: key 0x20" "dos: console: key 0xa0"; do
  has out "$line" || fail "no line: $line"
done
matches out 'frames [0-9]*, instructions .*' || fail "no statistics line"
second_frame=$(sed -n "s|^shot $shots/second.png (frame \([0-9]*\),.*|\1|p" "$work/out")
has out "shot $shots/again.png (frame $second_frame, 5 colours)" || fail "the second reading is not of the same frame"
cmp -s "$shots/second.png" "$shots/again.png" || fail "two shots of one frame differ"
planes=$(sed -n 's/^dos: console: planes //p' "$work/out")
[ "$(python3 "$reader" "$shots/first.png")" = "320x256, 2 colours" ] || fail "first.png: $(python3 "$reader" "$shots/first.png")"
# The probe draws nothing after the stripes, so the dump holds the planes the second shot shows.
# shellcheck disable=SC2086
read_back=$(python3 "$reader" "$shots/second.png" "$work/chip.bin" $planes)
[ "$read_back" = "$(printf '320x256, 5 colours\n0 pixels differ')" ] || fail "second.png against the planes: $read_back"

# States: saved, then loaded, between frames; a state that is not there.
run 0 'wait 5\nstate save\nwait 2\nstate load\nwait 1' --state "$work/state.sav"
has out "state saved to $work/state.sav (frame 5)" || fail "no state saved line"
has out "state loaded from $work/state.sav (frame 5)" || fail "no state loaded line"
matches out 'frames 6, .*' || fail "the run did not go on from the loaded frame"
run 2 'state load' --state "$work/none.sav"
has err "no state at $work/none.sav" || fail "no missing-state line"

# Rewinds: the stripes drawn, 30 frames are stepped back to the shot before them, and the same key
# draws them again alike; a rewind past the history's start or over a loaded state is an error.
run 0 'until colours 2 500\nshot before\nkey space\nwait 29\nshot drawn\nrewind 30\nshot back\nkey space\nwait 29\nshot again' \
  --shot-dir "$shots"
before_frame=$(sed -n "s|^shot $shots/before.png (frame \([0-9]*\),.*|\1|p" "$work/out")
has out "shot $shots/back.png (frame $before_frame, 2 colours)" || fail "rewind 30 did not go back to the frame before"
matches out "shot $shots/drawn.png (frame [0-9]*, 5 colours)" || fail "no stripes drawn"
cmp -s "$shots/before.png" "$shots/back.png" || fail "the picture rewound differs from the one shot then"
cmp -s "$shots/drawn.png" "$shots/again.png" || fail "played on after the rewind, the stripes differ"
run 0 'wait 10\nrewind 10\nwait 1'
matches out 'frames 1, .*' || fail "rewind 10 after 10 frames did not go back to the boot"
run 2 'wait 10\n# too far\nrewind 11'
has err 'script error: line 3: rewind 11: the history holds 10 frames' || fail "no line for a rewind past the start"
run 2 'wait 5\nstate save\nwait 3\nstate load\nrewind 1' --state "$work/state.sav"
has err 'script error: line 5: rewind 1: the history holds 0 frames' || fail "a loaded state did not clear the history"
run 2 'rewind 0'
has err 'script error: line 1: expected `rewind <frames>`: rewind 0' || fail "no line for rewind 0"

# Script errors and a time-out end the run with 2 and 3; the dump is still written.
run 2 'wait 1\nbogus 3'
has err 'script error: line 2: unknown directive: bogus 3' || fail "no script error line"
run 2 'hack anything on'
has err 'script error: hack: unknown hack anything' || fail "this game declares no hacks"
rm -f "$work/chip.bin"
run 3 'until colours 99 5' --dump "$work/chip.bin"
matches err 'script timeout: line 1: 99 colours never reached in 5 frames ([0-9]* on screen)' || fail "no time-out line"
matches out 'frames 5, .*' || fail "the time-out did not come after 5 frames"
[ "$(stat -c %s "$work/chip.bin" 2>/dev/null)" = 2097152 ] || fail "no dump after a time-out"

# A script that would be read otherwise than it is written, and a shot named by a path: each is a
# script error naming its line, found before the first frame runs; no file is written. (A file
# longer than a script may be is refused by the reader before it is read: see host_files.)
long_line="wait 1\n$(printf '%0200d' 0)"
while IFS= read -r -d '' script && IFS= read -r -d '' message; do
  run 2 "$script"
  has err "script error: $message" || fail "no line: script error: $message"
  matches out 'frames 0, .*' || fail "a frame ran before the error: $message"
done < <(printf '%s\0' \
  'wait 1\nwait 2\0\nwait 3' 'line 2: a NUL byte' \
  'wait 1\rwait 2' 'line 1: a carriage return that ends no line (lines end with LF or CR-LF)' \
  "$long_line" 'line 2: longer than 127 characters before its comment' \
  'shot ../../x' 'line 1: a shot name is a file name, not a path: shot ../../x' \
  "shot $work/x" "line 1: a shot name is a file name, not a path: shot $work/x")
[ -e "$work/x.png" ] && fail "a shot was written outside the shot folder"

# A shot that cannot be written ends the run with 1.
: >"$work/file"
run 1 'shot x' --shot-dir "$work/file"
has err "cannot write $work/file/x.png: Not a directory" || fail "no line for the shot not written"

# The frame limit and the script's end: whichever comes first ends the run with 0.
run 0 'wait 100' --frames 30
matches out 'frames 30, .*' || fail "the frame limit did not end the script's wait"
run 0 'wait 5\nquit\nwait 50' --frames 30
matches out 'frames 5, .*' || fail "the script's end did not end the run"

finish
