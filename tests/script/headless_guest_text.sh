#!/usr/bin/env bash
# Guest text on the host's terminal: the headless program runs a program that writes control
# sequences, forged host lines and a Latin-1 letter to the console, and then names a library and
# a file with the same until the machine stops. Every guest line must come out on a host line of
# its own, marked as the console's, with its control bytes escaped and a backslash that would read
# as an escape doubled; the fatal report quotes the file's name on its one line; and an image
# named with control bytes is named escaped too. Arguments: the program, the disk.
set -u
prog=$1
disk=$2
source "$(dirname "$0")/../checks.sh"
show_streams=1

cp "$disk" "$work/disk.adf"
"$prog" --pref "$work/pref" --headless --frames 200 "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "exit $code, not 1 for the machine stopped"
for line in \
    'dos: console: title \x1b]0;owned\x07 clear \x1b[2J csi \x9b31m end' \
    'dos: console: state saved to /tmp/forged (frame 1)' \
    'dos: console: café back\slash, not \\x1b\x0d over' \
    'dos: console: nul \x00 byte, and no line end'; do
  has out "$line" || fail "no line: $line"
done
grep -qF 'OpenLibrary("\x1b[2J\x0astate saved to /tmp/library (frame 2)\x0a.library"): not emulated' "$work/out" ||
  fail "the log does not quote the library's name escaped on its line"
has err 'fatal: dos: writing files is not implemented (Open("\x1b]52;c;b3duZWQ=\x07\x0ashot /tmp/forged.png (frame 3, 2 colours)", MODE_NEWFILE))' ||
  fail "the fatal report does not quote the name escaped on its line"
# Nothing the guest wrote reaches the terminal as a byte that drives it or as a line of its own.
LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177\200-\237]')" "$work/out" "$work/err" && fail "a control byte reached the terminal"
grep -q -e '^state saved to' -e '^shot ' "$work/out" "$work/err" && fail "a guest line stands as the host's"

# The same for a name from the user's files that the disk layer quotes: an image file whose name
# holds a window title, a line feed and a C1 CSI in UTF-8.
named="$work/$(printf 'a\033]0;owned\007\nstate saved to \302\2332J.adf')"
cp "$disk" "$named"
"$prog" --pref "$work/pref" --headless --frames 1 "$named" >"$work/out" 2>"$work/err"
has out "a\x1b]0;owned\x07\x0astate saved to \xc2\x9b2J.adf: Disk 1, unknown dump" ||
  fail "the disk layer does not name the image escaped on its line"
LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]\|\302[\200-\237]')" "$work/out" "$work/err" &&
  fail "a control byte of a file's name reached the terminal"

finish
