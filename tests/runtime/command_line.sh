#!/usr/bin/env bash
# The program's command line as a user meets it: help, usage errors, exit codes, and the headless
# road's refused images and missing-disk line. Arguments: the program, the expected help text.
set -u
prog=$1
expected_help=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE STDOUT_PATTERN STDERR_PATTERN ARGS...: exit code and a line of each stream.
expect() {
  local code=$1 out=$2 err=$3
  shift 3
  "$prog" --pref "$work/pref" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$code" ] || { [ -n "$out" ] && ! grep -q -- "$out" "$work/out"; } ||
     { [ -n "$err" ] && ! grep -q -- "$err" "$work/err"; }; then
    echo "FAIL: $* -> exit $got (want $code)"; sed 's/^/  out: /' "$work/out"; sed 's/^/  err: /' "$work/err"
    failures=$((failures + 1))
  fi
}

usage_line='^usage: boltrush \[-h | --help\] \[--headless\]'
"$prog" --help >"$work/help" 2>&1 && diff -u "$expected_help" "$work/help" || { echo "FAIL: help text"; failures=$((failures + 1)); }
expect 0 '^Bolt Rush, Orvandexis$' '' -h --bogus                # the first decisive argument wins
expect 2 '' "$usage_line" --bogus --help
expect 0 '^boltrush [0-9][0-9.]*$' '' --version --bogus
expect 2 '' "^Run 'boltrush --help' for what each argument does.$" --frames
for scale in 0 33 3x ""; do expect 2 '' "$usage_line" --scale "$scale"; done
for frames in -1 4 1x; do expect 2 '' "$usage_line" --run-ahead "$frames"; done
expect 2 '' "$usage_line" $(seq -f 'image%g.adf' 1 17)
expect 2 '^frames 0, instructions 0, cycles 0, reads 0, loads 0$' '^Bolt Rush is missing: Disk 1$' --headless
expect 2 '' '^Bolt Rush is missing: Disk 1$' --headless --frames abc --scale 32 --no-sprites --no-crt
expect 2 '' "^cannot read $work/none$" --headless --script "$work/none"
# A refused image ends the run before the disks are counted.
printf x >"$work/short.adf"
printf x >"$work/notes.txt"
expect 2 '' '^short.adf: not an 880 KB double-density ADF$' --headless "$work/short.adf"
! grep -q 'is missing' "$work/err" || { echo "FAIL: a refused image also reported missing disks"; failures=$((failures + 1)); }
expect 2 '' "^cannot read $work/none.adf$" --headless "$work/none.adf"
# Every image is offered, and each refusal is reported.
expect 2 '' '^notes.txt: not an ADF, ADZ, GZ or ZIP$' --headless "$work/short.adf" "$work/notes.txt"
expect 2 '' '' --headless --dump "$work/chip.bin"
[ "$(stat -c %s "$work/chip.bin" 2>/dev/null)" = 2097152 ] || { echo "FAIL: dump size"; failures=$((failures + 1)); }
[ -d "$work/pref" ] || { echo "FAIL: the preference folder was not created"; failures=$((failures + 1)); }

echo "$failures failed"
[ "$failures" = 0 ]
