#!/usr/bin/env bash
# host_files.sh - every file the headless program writes goes through its one writer, and every
# file it is given is checked before it is read; on the saving game (Disk 1's overlay rewritten
# every frame):
# - a state, a shot, a dump and the overlay refuse a link, a FIFO, a folder or a device where the
#   file should be, say why, leave what is there alone and end the run with an error;
# - links planted at the old and the new temporary names are never written through;
# - an image, a state, a script or an overlay that is a FIFO, a device, a folder or a 3 GB file is
#   refused at once, with its reason;
# - two programs writing the same overlay at once both write every time;
# - a preference folder whose name is too long is refused before anything is made.
# Arguments: the program, the saver's disk, the checker of whole files (tests/fuzz/kill_check.py).
set -u
prog=$1
disk=$2
check=$3
source "$(dirname "$0")/../checks.sh"
show_streams=tail

# run CODE SCRIPT [OPTIONS...]: the program on the saver's disk, its streams in out and err; a run
# that waits on a file instead of refusing it is stopped by the timeout (exit 124).
run() {
  local code=$1
  printf '%b' "$2" >"$work/script.txt"
  shift 2
  timeout 60 "$prog" --pref "$work/pref" --headless --script "$work/script.txt" "$@" "$work/disk.adf" \
    >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$code" ] || fail "exit $got, not $code, for $*"
}

cp "$disk" "$work/disk.adf"
overlay=$work/pref/disk1-$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$disk").overlay
echo "the user's own file" >"$work/victim"

# Outputs where something other than a regular file sits: STATE, SHOT, DUMP or OVERLAY.
# kind target: makes a link, a FIFO or a folder at the target ("device" names /dev/null).
plant() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  case $1 in
    link) ln -s "$work/victim" "$2" ;;
    fifo) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
  esac
}
reason() {
  case $1 in
    link) echo "a symbolic link, which is not replaced" ;;
    fifo) echo "a FIFO, not a regular file" ;;
    folder) echo "a folder, not a regular file" ;;
    device) echo "a device, not a regular file" ;;
  esac
}
for kind in link fifo folder device; do
  target=$work/out.bin
  [ $kind = device ] && target=/dev/null || plant $kind "$target"
  run 2 'wait 3\nstate save\nquit' --state "$target"
  has err "cannot write the state $target: $(reason $kind)" || fail "$kind as the state"
  run 1 'wait 3\nquit' --dump "$target"
  has err "cannot write $target: $(reason $kind)" || fail "$kind as the dump"
  if [ $kind != device ]; then
    plant $kind "$work/shots/s.png"
    run 1 'wait 3\nshot s\nquit' --shot-dir "$work/shots"
    has err "cannot write $work/shots/s.png: $(reason $kind)" || fail "$kind as the shot"
    rm -rf "$work/pref"
    plant $kind "$overlay"
    run 1 'wait 20\nquit'
    has err "cannot write $overlay: $(reason $kind)" || fail "$kind as the overlay"
    grep -q '^frames 20,' "$work/out" || fail "$kind as the overlay stopped the run"
    [ $kind = folder ] || [ -p "$overlay" ] || [ -L "$overlay" ] || fail "the $kind at the overlay was replaced"
  fi
  [ "$(cat "$work/victim")" = "the user's own file" ] || fail "the $kind's target was written"
done
rm -rf "$work/out.bin" "$work/shots" "$work/pref"

# Links at every temporary name the program might pick: the old fixed one and the first of this
# process's own (the shell's process id is the program's after exec).
printf 'wait 5\nstate save\nshot s\nquit\n' >"$work/script.txt"
mkdir -p "$work/pref" "$work/shots"
(
  cd "$work" && exec sh -c 'for file in "$@"; do
      ln -s victim "$file.tmp"
      for n in 1 2 3 4 5 6 7 8; do ln -s victim "$file.$$-$n.tmp"; done
    done
    exec "$0" --pref pref --headless --script script.txt --state state.sav --shot-dir shots --dump chip.bin disk.adf' \
    "$prog" "$overlay" "$work/state.sav" "$work/shots/s.png" "$work/chip.bin"
) >"$work/out" 2>"$work/err" </dev/null
code=$?
[ "$code" = 0 ] || fail "writing beside planted links ended with exit $code"
[ "$(cat "$work/victim")" = "the user's own file" ] || fail "a planted link was written through"
python3 "$check" overlay "$overlay" 34 || fail "the overlay beside planted links"
[ -s "$work/shots/s.png" ] && [ "$(stat -c %s "$work/chip.bin")" = 2097152 ] || fail "the shot or the dump was not written"
[ "$(find "$work" -name '*.tmp' -type l | wc -l)" = 36 ] || fail "a planted link was removed or replaced"
[ "$(find "$work" -name '*.tmp' -type f | wc -l)" = 0 ] || fail "a temporary file was left"
run 0 'state load\nquit' --state "$work/state.sav"
has out "state loaded from $work/state.sav (frame 5)" || fail "the state written beside planted links does not load"
rm -rf "$work/pref" "$work/shots" "$work"/state.sav* "$work"/chip.bin*

# Files given to be read that are not regular files, or far too large.
mkfifo "$work/fifo.adf" "$work/fifo.sav" "$work/fifo.txt"
mkdir "$work/folder.adf"
truncate -s 3G "$work/huge.zip"
for image in "$work/fifo.adf" /dev/zero "$work/folder.adf"; do
  timeout 60 "$prog" --pref "$work/pref" --headless --frames 5 "$image" >"$work/out" 2>"$work/err"
  code=$?
  kind=$( [ -p "$image" ] && echo fifo || { [ -d "$image" ] && echo folder || echo device; })
  [ "$code" = 2 ] && has err "cannot read $image: $(reason $kind)" || fail "$image as an image: exit $code"
done
timeout 60 "$prog" --pref "$work/pref" --headless --frames 5 "$work/huge.zip" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] && has err "huge.zip: larger than 32 MB, more than any image file holds" || fail "3 GB image: exit $code"
run 2 'state load' --state "$work/fifo.sav"
has err "$work/fifo.sav: a FIFO, not a regular file" || fail "a FIFO as the state to load"
timeout 60 "$prog" --pref "$work/pref" --headless --script "$work/fifo.txt" "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] && has err "cannot read $work/fifo.txt: a FIFO, not a regular file" || fail "a FIFO as the script: exit $code"
head -c 70000 /dev/zero | tr '\0' '#' >"$work/long.txt"
timeout 60 "$prog" --pref "$work/pref" --headless --script "$work/long.txt" "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] && has err "cannot read $work/long.txt: longer than 65535 bytes" || fail "a script too long to run whole: exit $code"
mkdir -p "$work/pref"
mkfifo "$overlay"
run 1 'wait 3\nquit'
has err "cannot read $overlay: a FIFO, not a regular file; Disk 1 is used without it" || fail "a FIFO as the overlay to read"
rm -rf "$work/pref"

# Two programs saving the same game at once: each write gets a temporary of its own.
pids=()
for i in 1 2; do
  "$prog" --pref "$work/pref" --headless --frames 150 "$work/disk.adf" >"$work/out$i" 2>"$work/err$i" &
  pids+=($!)
done
wait "${pids[0]}" && wait "${pids[1]}" || fail "one of two programs at once failed"
cat "$work/err1" "$work/err2" >"$work/err"
grep -q 'cannot write' "$work/err" && fail "two programs at once: $(grep -c 'cannot write' "$work/err") writes failed"
python3 "$check" overlay "$overlay" 34 || fail "the overlay written by two programs at once"
rm -rf "$work/pref"

# A preference folder too long for the files in it: refused before anything is made.
long=$work/$(printf 'p%.0s' $(seq 1000))
"$prog" --pref "$long" --headless "$work/disk.adf" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] || fail "a preference folder too long ended with exit $code"
grep -q '^/.*: path too long for the preference folder$' "$work/err" || fail "no line for the folder too long"
[ -z "$(find "$work" -maxdepth 1 -name 'ppp*')" ] || fail "a folder was made from the name too long"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" = 0 ]
