#!/usr/bin/env bash
# The program in a window, on an Xvfb server this test starts, with SDL's disk audio driver, on the
# probe's disk (it prints the keys and buttons it gets and draws stripes on Space):
# - keys and a click fed with xdotool reach the Amiga; a key held down reaches it once;
# - a recorded run, ending with an F12 shot, replayed headless gives the same picture;
# - the menu opens over the paused game with its panel, the fullscreen key works in it, Escape
#   closes it;
# - 200 frames paced at the PAL rate take about four seconds, not less;
# - an unreadable settings file ends the run with 2.
# Arguments: the program, the probe's disk, the PNG reader. Skipped (77) without Xvfb or xdotool.
set -u
prog=$1
disk=$2
reader=$3
. "$(dirname "$0")/window_session.sh"
export SDL_AUDIO_DRIVER=disk SDL_AUDIO_DISK_OUTPUT_FILE="$work/audio.raw"
cp "$disk" "$work/disk.adf"
# The welcome overlay stays away, so that the click reaches the game.
mkdir -p "$work/pref"
printf 'welcome=0\n' >"$work/pref/settings.ini"


# Play: the probe up, keys (Space held long enough to repeat), a click, then F12 and quit.
"$prog" --pref "$work/pref" --record "$work/play.txt" --shot-dir "$work/shots" "$work/disk.adf" \
  >"$work/out" 2>"$work/err" &
pid=$!
started=0
if wait_for "$work/out" "dos: console: ready"; then
  window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
  xdotool windowfocus --sync "$window"
  xdotool keydown space; sleep 1; xdotool keyup space; sleep 0.3
  xdotool key a; sleep 0.3
  xdotool mousemove --window "$window" 480 384 click 1; sleep 0.5
  xdotool key F12
  wait_for "$work/out" "^shot " || fail "no shot line after F12"
  started=1
fi
end_run "$started"
keys=$(sed -n 's/^dos: console: key //p' "$work/out" | tr '\n' ' ')
[ "$keys" = "0x40 0xc0 0x20 0xa0 " ] || fail "keys seen by the Amiga: $keys"
grep -q "^dos: console: button 0x68 at " "$work/out" || fail "the click did not arrive"
[ -s "$work/audio.raw" ] || fail "no samples reached the audio device"

# The recording replayed headless: the same frame, the same picture where the two shots overlap
# (F12 takes the game's view, a script's shot the captured picture).
shot=$(sed -n 's|^shot .*/\(frame-[0-9]*\)\.png .*|\1|p' "$work/out")
grep -qx "shot $shot" "$work/play.txt" || fail "the recording has no shot line: $(cat "$work/play.txt")"
"$prog" --pref "$work/pref2" --headless --script "$work/play.txt" --shot-dir "$work/replay" "$work/disk.adf" \
  >"$work/out" 2>"$work/err" || fail "the replay failed"
frame=${shot#frame-}
grep -q "^shot $work/replay/$shot.png (frame $((10#$frame))," "$work/out" || fail "the replay's shot is of another frame"
same=$(python3 "$reader" --same "$work/shots/$shot.png" 9 19 "$work/replay/$shot.png" 0 17)
[ "$same" = "311x254 overlap, 0 pixels differ" ] || fail "replayed picture: $same"

# The menu over the game: F11 opens it (the game pauses) and its panel is drawn; the fullscreen key
# (Insert) still switches to fullscreen and the setting is stored; Escape closes it and keys reach
# the game again.
"$prog" --pref "$work/pref" "$work/disk.adf" >"$work/out" 2>"$work/err" &
pid=$!
if wait_for "$work/out" "dos: console: ready"; then
  window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
  xdotool windowfocus --sync "$window"
  xdotool key F11; sleep 1
  panel=$(xwd -id "$window" -silent | python3 "$(dirname "$0")/panel_pixels.py")
  [ "$panel" -gt 50000 ] || fail "the menu's panel covers only $panel pixels"
  xdotool key Insert; sleep 0.5
  grep -qx "fullscreen=1" "$work/pref/settings.ini" || fail "Insert in the menu did not store fullscreen"
  xdotool key Escape; sleep 0.5
  xdotool key b; sleep 0.5
  wait_for "$work/out" "dos: console: key 0xb5" || fail "no key reached the game after the menu closed"
  kill -TERM "$pid"
else
  fail "the probe did not start in the window"
  kill -KILL "$pid"
fi
wait "$pid"
printf 'welcome=0\n' >"$work/pref/settings.ini"

# Pacing: 200 frames at 49.92 frames a second take at least four seconds.
printf 'wait 200\nquit\n' >"$work/wait.txt"
start=$(date +%s%N)
"$prog" --pref "$work/pref" --script "$work/wait.txt" "$work/disk.adf" >"$work/out" 2>"$work/err" \
  || fail "the paced run failed"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed" -ge 3900 ] || fail "200 frames took only $elapsed ms"
grep -q "^frames 200, " "$work/out" || fail "the paced run did not stop after its 200 frames"

# An unreadable settings file: exit 2 before any window.
mkdir -p "$work/bad/settings.ini"
"$prog" --pref "$work/bad" "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] || fail "unreadable settings gave $code"

[ "$failures" = 0 ] && echo "window runs: all passed"
[ "$failures" = 0 ]
