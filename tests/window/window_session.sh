# window_session.sh - what the window tests share, sourced by them: a work folder removed at the
# end, an Xvfb server this test starts (DISPLAY set; skipped with 77 without Xvfb, xdotool or xwd),
# failures counted with the program's output shown, waiting for a line, and ending the program.
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; for f in out err; do [ -f "$work/$f" ] && sed "s/^/  $f: /" "$work/$f"; done; failures=$((failures + 1)); }

Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n1 "$work/display")"
# SDL's video start-up and Mesa keep blocks for good; the program's own leaks are checked headless.
export ASAN_OPTIONS=detect_leaks=0

# wait_for FILE PATTERN: until a line of FILE matches (60 s at most).
wait_for() {
  for _ in $(seq 600); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

# end_run STARTED: ends the program of $pid, with a termination request when it started (1), after
# which it must end with exit code 0 as a closed window does; else it is killed, after a failure.
end_run() {
  if [ "$1" = 1 ]; then
    kill -TERM "$pid"
  else
    fail "the probe did not start in the window"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local code=$?
  [ "$code" = 0 ] || fail "the window run ended with $code"
}
