# checks.sh - what the tests' shell scripts share, sourced after their arguments are read: a work
# folder removed at exit, the count of failures, `fail` (which also shows the run's out and err
# files in the work folder when the script sets show_streams=1, or their last lines without the
# per-write and disk-access lines with show_streams=tail; a script may define its own after this),
# `has` and `matches` for a whole line of one of those files, and `finish`, the closing count and
# status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
show_streams=0

fail() {
  echo "FAIL: $*"
  case $show_streams in
    1) for f in out err; do [ -f "$work/$f" ] && sed "s/^/  $f: /" "$work/$f"; done ;;
    tail)
      grep -v '^dos: Write' "$work/out" | tail -n 12 | sed 's/^/  out: /'
      grep -v '^ACCESS' "$work/err" | tail -n 6 | sed 's/^/  err: /'
      ;;
  esac
  failures=$((failures + 1))
}
# has FILE LINE: FILE (in the work folder) holds LINE as a whole line; matches: LINE a pattern.
has() { grep -qxF -- "$2" "$work/$1"; }
matches() { grep -qx -- "$2" "$work/$1"; }

finish() {
  echo "$failures failed"
  [ "$failures" = 0 ]
}
