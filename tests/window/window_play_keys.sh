#!/usr/bin/env bash
# The host's play keys in a window, on an Xvfb server this test starts, on the probe's disk:
# - Pause stops the game: F12 twice names the same frame; \ then advances exactly one frame each;
#   Pause again resumes;
# - [ held steps the game back: a shot then names an earlier frame, and the game plays on from it;
# - ] held fast-forwards: while it is held every picture stands for the fast-forward limit's
#   frames (8), so the run ends with far more frames than pictures.
# Arguments: the program, the probe's disk. Skipped (77) without Xvfb or xdotool.
set -u
prog=$1
disk=$2
. "$(dirname "$0")/window_session.sh"
export SDL_AUDIO_DRIVER=dummy
cp "$disk" "$work/disk.adf"
mkdir -p "$work/pref"
printf 'welcome=0\n' >"$work/pref/settings.ini"

# The frame of the last F12 shot.
last_shot_frame() { sed -n 's/^shot .* (frame \([0-9]*\),.*/\1/p' "$work/out" | tail -n 1; }
shoot() {
  local before
  before=$(grep -c '^shot ' "$work/out")
  xdotool key F12
  for _ in $(seq 100); do [ "$(grep -c '^shot ' "$work/out")" -gt "$before" ] && break; sleep 0.1; done
  last_shot_frame
}

"$prog" --pref "$work/pref" --shot-dir "$work/shots" "$work/disk.adf" >"$work/out" 2>"$work/err" &
pid=$!
started=0
if wait_for "$work/out" "dos: console: ready"; then
  window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
  xdotool windowfocus --sync "$window"
  xdotool key Pause; sleep 0.5
  first=$(shoot); sleep 0.5
  again=$(shoot)
  [ -n "$first" ] && [ "$first" = "$again" ] || fail "paused, the frames went on: $first then $again"
  for _ in 1 2 3; do xdotool key backslash; sleep 0.2; done
  advanced=$(shoot)
  [ "$advanced" = "$((first + 3))" ] || fail "three advances from frame $first gave frame $advanced"
  xdotool key Pause; sleep 0.5
  resumed=$(shoot)
  [ "$resumed" -gt "$advanced" ] || fail "the game did not resume: frame $resumed"
  sleep 2
  before=$(shoot)
  xdotool keydown bracketleft; sleep 1; xdotool keyup bracketleft
  back=$(shoot)
  [ "$back" -lt "$before" ] || fail "rewinding from frame $before led to frame $back"
  sleep 0.5
  on=$(shoot)
  [ "$on" -gt "$back" ] || fail "the game did not play on after the rewind: frame $on"
  xdotool keydown bracketright; sleep 3; xdotool keyup bracketright; sleep 0.3
  started=1
fi
end_run "$started"
frames=$(sed -n 's/^frames \([0-9]*\), .*/\1/p' "$work/out")
pictures=$(sed -n 's/^window: \([0-9]*\) pictures drawn$/\1/p' "$work/out")
[ -n "$frames" ] && [ -n "$pictures" ] && [ "$frames" -gt $((2 * pictures)) ] ||
  fail "fast-forward: $frames frames for $pictures pictures"

echo "$failures failed"
[ "$failures" = 0 ]
