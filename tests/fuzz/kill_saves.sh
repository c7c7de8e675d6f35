#!/usr/bin/env bash
# kill_saves.sh - nothing the user saved is lost when the program dies: the headless program runs
# a game that rewrites its save file every frame (an overlay file beside the image) under a script
# that saves the state and takes a shot of one name every few frames, and the window's own writer
# rewrites settings.ini and a writable disk without end; each is killed with SIGKILL at random
# moments, and every file must then be one whole version, the old or the new, and still load.
# Arguments: the program, the writer, the saver's disk, the checker, the save file's data blocks.
set -u
prog=$1
writer=$2
disk=$3
check=$4
blocks=$5
source "$(dirname "$0")/../checks.sh"
kills=12

# A pause of 100 to 100 + $1 milliseconds.
pause() { sleep "$(printf '0.%03d' $((100 + RANDOM % $1)))"; }

cp "$disk" "$work/disk.adf"
printf 'wait 2\nstate save\nquit\n' >"$work/once.txt"
"$prog" --pref "$work/once" --headless --state "$work/once.sav" --script "$work/once.txt" "$work/disk.adf" \
  >/dev/null 2>&1 || fail "the state for its size was not saved"
size=$(stat -c %s "$work/once.sav" 2>/dev/null || echo 0)
for i in $(seq 400); do printf 'wait 3\nstate save\nshot shot\n'; done >"$work/saves.txt"

overlay() { ls "$work"/pref/disk1-*.overlay 2>/dev/null | head -n 1; }
for i in $(seq $kills); do
  "$prog" --pref "$work/pref" --headless --state "$work/state.sav" --shot-dir "$work/shots" --script "$work/saves.txt" \
    "$work/disk.adf" >"$work/out" 2>"$work/err" &
  pid=$!
  pause 900
  kill -KILL $pid
  wait $pid 2>/dev/null
  grep -q 'not an overlay file' "$work/err" && fail "run $i found a torn overlay file"
  python3 "$check" state "$work/state.sav" "$size" || fail "run $i left a torn state"
  python3 "$check" png "$work/shots/shot.png" || fail "run $i left a torn shot"
  [ -n "$(overlay)" ] && { python3 "$check" overlay "$(overlay)" "$blocks" || fail "run $i left a torn overlay file"; }
done
[ -n "$(overlay)" ] || fail "the game's saves never reached the overlay file"
[ -f "$work/shots/shot.png" ] || fail "no shot was ever written"
printf 'state load\nquit\n' >"$work/load.txt"
"$prog" --pref "$work/pref" --headless --state "$work/state.sav" --script "$work/load.txt" "$work/disk.adf" \
  >"$work/out" 2>"$work/err" || fail "the last state does not load: $(cat "$work/err")"

mkdir -p "$work/window"
for i in $(seq $kills); do
  "$writer" "$work/window/" >/dev/null 2>"$work/err" &
  pid=$!
  pause 400
  kill -KILL $pid
  wait $pid 2>/dev/null
  python3 "$check" settings "$work/window/settings.ini" 60 || fail "run $i left a torn settings.ini"
  python3 "$check" adf "$work/window/save.adf" || fail "run $i left a torn writable disk"
done
[ -f "$work/window/settings.ini" ] && [ -f "$work/window/save.adf" ] || fail "the writer never saved"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" = 0 ]
