#!/usr/bin/env bash
# The program in a window as a player meets it, on an Xvfb server this test starts, on the probe's
# disk (it prints every key and button the window hears), with this game's keys (Alt is the
# flippers' Shift, 0x60; Enter launches, 0x44):
# - a flipper held while Enter launches: both reach the game, the window stays as it was;
# - a key held while the menu opens is let go when it opens, and its later release and the Escape
#   that closes the menu never reach the game;
# - Insert switches fullscreen (stored); F12 takes a shot under a name no earlier shot has, with a
#   notification; Page Down without a state file fails, Page Up saves, Page Down loads;
# - while the menu is open the picture is redrawn at a low rate, not every frame;
# - Ctrl+C and a termination request end the window and the headless road as the close button
#   does, with the end report.
# Arguments: the program, the probe's disk. Skipped (77) without Xvfb or xdotool.
set -u
prog=$1
disk=$2
here=$(dirname "$0")
. "$here/window_session.sh"
export SDL_AUDIO_DRIVER=dummy
cp "$disk" "$work/disk.adf"
mkdir -p "$work/pref" "$work/shots"
printf 'welcome=0\n' >"$work/pref/settings.ini"

# The keys the game saw after the mark: the count of key lines at the mark, then the rest.
mark() { sed -n 's/^dos: console: key //p' "$work/out" | wc -l; }
keys_since() { sed -n 's/^dos: console: key //p' "$work/out" | tail -n +"$(($1 + 1))" | tr '\n' ' '; }

# stopped RUN SIGNAL: the program of $pid ended by SIGNAL as a closed window ends, with exit code 0,
# the interruption line and the end report.
stopped() {
  wait "$pid"
  local code=$?
  [ "$code" = 0 ] || fail "$2 ended the $1 with $code"
  grep -q "^interrupted at frame " "$work/out" || fail "$2: no interruption line in the $1"
  grep -q "^frames [0-9]*, " "$work/out" || fail "$2: no end report in the $1"
}

# Shots of frames 0-4999 are there already, empty: F12 must not write over any of them.
for i in $(seq 0 4999); do printf '' >"$work/shots/frame-$(printf %06u "$i").png"; done

"$prog" --pref "$work/pref" --shot-dir "$work/shots" --state "$work/state.sav" "$work/disk.adf" \
  >"$work/out" 2>"$work/err" &
pid=$!
if wait_for "$work/out" "dos: console: ready"; then
  window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
  xdotool windowfocus --sync "$window"
  sleep 4 # the start's notification fades

  # A flipper held, then the launch.
  m=$(mark)
  xdotool keydown alt; sleep 0.3; xdotool key Return; sleep 0.3; xdotool keyup alt; sleep 0.5
  [ "$(keys_since "$m")" = "0x60 0x44 0xc4 0xe0 " ] || fail "flipper and launch: $(keys_since "$m")"
  grep -q "fullscreen=1" "$work/pref/settings.ini" && fail "Alt+Enter switched to fullscreen in this game"

  # A flipper held while the menu opens and let go in it; the Escape that closes the menu.
  m=$(mark)
  xdotool keydown alt; sleep 0.3; xdotool key F11; sleep 0.3; xdotool keyup alt; sleep 0.3
  xdotool key F11; sleep 0.3
  xdotool key F11; sleep 0.3; xdotool key Escape; sleep 0.3
  xdotool key b; sleep 0.5
  [ "$(keys_since "$m")" = "0x60 0xe0 0x35 0xb5 " ] || fail "keys around the menu: $(keys_since "$m")"

  # F12: a shot under the next free name, and a notification over the picture.
  xwd -id "$window" -silent >"$work/before.xwd"
  xdotool key F12
  wait_for "$work/out" "^shot " || fail "no shot line after F12"
  sleep 0.3
  changed=$(xwd -id "$window" -silent | python3 "$here/panel_pixels.py" "$work/before.xwd")
  [ "$changed" -gt 1000 ] || fail "no notification after F12 (only $changed pixels changed)"
  new=$(find "$work/shots" -name '*.png' -size +0 -printf '%f\n')
  case "$new" in
    frame-[0-9][0-9][0-9][0-9][0-9][0-9]-2.png) ;;
    *) fail "the shot took the name '$new'" ;;
  esac
  [ "$(find "$work/shots" -name '*.png' -size 0 | wc -l)" = 5000 ] || fail "an earlier shot was written over"

  # Quick load with no state file, quick save, quick load.
  xdotool key Next
  wait_for "$work/err" "^no state at $work/state.sav" || fail "no message for a missing state"
  xdotool key Prior
  wait_for "$work/out" "^state saved to $work/state.sav" || fail "Page Up did not save"
  xdotool key Next
  wait_for "$work/out" "^state loaded from $work/state.sav" || fail "Page Down did not load"

  # The fullscreen key.
  xdotool key Insert; sleep 0.5
  grep -qx "fullscreen=1" "$work/pref/settings.ini" || fail "Insert did not store fullscreen"

  kill -INT "$pid"
else
  fail "the probe did not start in the window"
  kill -KILL "$pid"
fi
stopped window Ctrl+C

# The paused road: no disks, the menu open for three seconds, then a termination request.
printf 'welcome=0\n' >"$work/pref/settings.ini"
start=$(date +%s%N)
"$prog" --pref "$work/empty" >"$work/out" 2>"$work/err" &
pid=$!
sleep 3
kill -TERM "$pid"
stopped "paused window" SIGTERM
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
pictures=$(sed -n 's/^window: \([0-9]*\) pictures drawn$/\1/p' "$work/out")
# At the frame rate that would be 50 a second; paused it is at most 20, and a few for events.
[ -n "$pictures" ] && [ "$pictures" -le $((elapsed * 25 / 1000 + 10)) ] ||
  fail "the paused menu drew ${pictures:-no} pictures in $elapsed ms"

# The headless road, stopped by Ctrl+C: the disks flushed and the end report printed.
"$prog" --headless --pref "$work/pref" "$work/disk.adf" >"$work/out" 2>"$work/err" &
pid=$!
wait_for "$work/out" "dos: console: ready" || fail "the probe did not start headless"
kill -INT "$pid"
stopped "headless run" Ctrl+C

[ "$failures" = 0 ] && echo "window keys and actions: all passed"
[ "$failures" = 0 ]
