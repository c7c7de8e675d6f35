#!/usr/bin/env bash
# --run-ahead N on the demo's tour, headless: each shot shows the picture N frames on, the same
# file as a plain run's shot taken N frames later, while the lines the run prints (the console,
# the loads, the end report with its call counts) are those of the plain run.
# Arguments: the program, the folder holding bolt1.adf to bolt5.adf, the tour script.
set -u
prog=$1
disks=$2
tour=$3
source "$(dirname "$0")/../checks.sh"
images=("$disks"/bolt{1,2,3,4,5}.adf)

# run NAME SCRIPT [OPTION...]: the tour's shots in NAME/, its lines in NAME.out (shot lines apart).
run() {
  local name=$1 script=$2
  shift 2
  "$prog" --headless --pref "$work/pref" --script "$script" --shot-dir "$work/$name" "$@" "${images[@]}" \
    >"$work/$name.all" 2>"$work/$name.err" || fail "$name: exit $?"
  grep -v '^shot ' "$work/$name.all" >"$work/$name.out"
}
run plain "$tour"
for n in 1 3; do
  sed "s/^shot table\$/wait $n\nshot table/" "$tour" >"$work/later$n.script"
  run "later$n" "$work/later$n.script"
  run "ahead$n" "$tour" --run-ahead "$n"
  cmp -s "$work/ahead$n/table.png" "$work/later$n/table.png" || fail "--run-ahead $n: the table is not the one $n frames on"
  cmp -s "$work/ahead$n/table.png" "$work/plain/table.png" && fail "--run-ahead $n: the table is the plain one"
  cmp -s "$work/ahead$n.out" "$work/plain.out" || fail "--run-ahead $n printed: $(diff "$work/plain.out" "$work/ahead$n.out" | head -n 5)"
  cmp -s "$work/ahead$n.err" "$work/plain.err" || fail "--run-ahead $n: other disk accesses"
done

finish
