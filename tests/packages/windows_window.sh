#!/usr/bin/env bash
# The Windows program in a window under Wine, on an Xvfb server this test starts, with Wine's
# OpenGL over Mesa: the demo's title is drawn as the Linux package's program draws it, both at
# twice the picture's size. The title's colours cycle, so the pictures are compared by their bright
# pixels (the logo and the texts) in the band between the menu hint and the notifications. Then
# Alt+F4, which this game's keys take, must leave the Windows program running.
# Arguments: the zip, the Linux tarball, the demo disks' folder, the pixel reader.
# Skipped (77) without Wine, Xvfb, xdotool or xwd.
set -u
zip=$1
tarball=$2
disks=$3
reader=$4
. "$(dirname "$0")/wine_session.sh"
. "$(dirname "$0")/../window/window_session.sh"
trap 'cleanup; cleanup_work' EXIT
unset ASAN_OPTIONS

tar -xzf "$tarball" -C "$work"
linux="$work/$(basename "$tarball" .tar.gz)/boltrush"
printf 'wait 100\nshot title\nwait 250\n' >"$work/title.script"
images=("$disks"/bolt{1,2,3,4,5}.adf)

# capture NAME PROGRAM...: runs the title script in a window and dumps the window at the shot.
capture() {
  local name=$1
  shift
  mkdir -p "$work/$name-pref"
  printf 'welcome=0\r\n' >"$work/$name-pref/settings.ini"
  "$@" --no-crt --scale 2 --pref "$work/$name-pref" --script "$work/title.script" --shot-dir "$work/$name-shots" \
    "${images[@]}" >"$work/out" 2>"$work/err" &
  local pid=$!
  if wait_for "$work/out" "^shot "; then
    window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
    xwd -id "$window" -silent >"$work/$name.xwd" || fail "$name: no window to dump"
  else
    fail "$name: the title was not reached in a window"
  fi
  wait "$pid" || fail "$name: the window run ended with $?"
}
capture linux "$linux"
capture windows wine "$exe"
if [ -s "$work/linux.xwd" ] && [ -s "$work/windows.xwd" ]; then
  result=$(python3 "$reader" "$work/linux.xwd" "$work/windows.xwd")
  case "$result" in
    "644x512, "[0-9]*" bright, 0 differ") ;;
    *) fail "the windows' pictures: $result" ;;
  esac
  bright=${result#644x512, }
  [ "${bright%% *}" -gt 5000 ] || fail "too little of the title in the window: $result"
fi

# Alt+F4 is the game's (a flipper held and four players): the program goes on to the script's end.
printf 'wait 100\nshot before\nwait 100\nshot after\n' >"$work/altf4.script"
mkdir -p "$work/altf4-pref"
printf 'welcome=0\r\n' >"$work/altf4-pref/settings.ini"
wine "$exe" --no-crt --pref "$work/altf4-pref" --script "$work/altf4.script" --shot-dir "$work/altf4-shots" \
  "${images[@]}" >"$work/out" 2>"$work/err" &
pid=$!
if wait_for "$work/out" "^shot .*before"; then
  window=$(xdotool search --sync --name "Bolt Rush" | head -n1)
  xdotool key --window "$window" alt+F4
  wait_for "$work/out" "^shot .*after" || fail "Alt+F4 closed the program"
else
  fail "alt+F4: the first shot was not reached in a window"
fi
wait "$pid" || fail "alt+F4: the window run ended with $?"

echo "$failures failed"
[ "$failures" = 0 ]
