#!/usr/bin/env bash
# The whole chain through the headless program: a disk with mkadf's boot block boots into dos,
# whose Initial CLI runs S:Startup-Sequence; its one command prints through PutStr and returns,
# and the script's end stops the machine. Arguments: the program, the disk.
set -u
prog=$1
disk=$2
source "$(dirname "$0")/../checks.sh"
show_streams=1

cp "$disk" "$work/disk.adf"
"$prog" --pref "$work/pref" --headless --frames 100 "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "the run ended with exit $code, not with the script's end"
for line in \
    "dos: booted from DF0 (Bolt1); running S:Startup-Sequence" \
    "dos: console: hello from C: 23 bytes: " \
    "dos: console: printed through PutStr" \
    "CLI: command returned 23"; do
  has out "$line" || fail "no line: $line"
done
has err "fatal: CLI: S:Startup-Sequence ended; the CLI has no console window" || fail "no report of the script's end"

finish
