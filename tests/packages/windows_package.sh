#!/usr/bin/env bash
# The Windows package under Wine, against this build's Linux program:
# - the help, usage and version texts are the Linux program's (line ends aside), exit codes too;
# - the demo's tour headless draws the same shot files;
# - a state saved on Linux loads on Windows, and one saved on Windows loads on Linux: both are the
#   same bytes, and the play goes on to the same picture;
# - the Windows run takes a script with CRLF line ends, disks, folders and a state file whose
#   names are not ASCII, given with a drive letter and backslashes, a --pref without its trailing
#   separator, and replaces a state file that is already there;
# - without --pref, the preference folder is made under %APPDATA%.
# Arguments: the zip, this build's program, the demo disks' folder, the tour script.
set -u
zip=$1
program=$2
disks=$3
tour=$4
. "$(dirname "$0")/wine_session.sh"
# The run's last lines before its end report, for a failure's message.
last_lines() { grep -v -e '^  ' -e '^ACCESS ' "$work/out" | tail -n 3; }

# The texts, with standard output and error apart.
for args in "--help" "--version" "--bogus" "--scale 0 disk.adf"; do
  # shellcheck disable=SC2086
  "$program" $args >"$work/linux.out" 2>"$work/linux.err"
  linux_code=$?
  # shellcheck disable=SC2086
  win $args >"$work/wine.out" 2>"$work/wine.err"
  wine_code=$?
  [ "$linux_code" = "$wine_code" ] || fail "$args: exit $wine_code on Windows, $linux_code on Linux"
  for stream in out err; do
    tr -d '\r' <"$work/wine.$stream" | cmp -s - "$work/linux.$stream" ||
      fail "$args: standard $stream differs: $(diff <(tr -d '\r' <"$work/wine.$stream") "$work/linux.$stream" | head -n 5)"
  done
done

# The tour, on both.
images=("$disks"/bolt{1,2,3,4,5}.adf)
"$program" --headless --pref "$work/linux-pref" --script "$tour" --shot-dir "$work/linux-tour" "${images[@]}" \
  >/dev/null 2>&1 || fail "the tour failed on Linux"
win --headless --pref "$work/wine-pref" --script "$tour" --shot-dir "$work/wine-tour" "${images[@]}" \
  >"$work/out" 2>&1 || fail "the tour failed on Windows: $(last_lines)"
for shot in "$work"/linux-tour/*.png; do
  cmp -s "$shot" "$work/wine-tour/$(basename "$shot")" || fail "tour shot $(basename "$shot") differs"
done

# Without --pref, the preference folder is the user's, under %APPDATA%.
find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Orvandexis' -prune -exec rm -rf {} +
win --headless --frames 2 "${images[@]}" >"$work/out" 2>&1 || fail "a run without --pref failed: $(last_lines)"
find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Orvandexis/boltrush' -type d | grep -q . ||
  fail "no preference folder under %APPDATA%"

# States across: saved in the table, then 30 frames of play with the flippers.
cat >"$work/save.script" <<'SCRIPT'
wait 100
key f1
wait 50
key return
wait 60
state save
press shift
wait 30
shot after
SCRIPT
printf 'state load\npress shift\nwait 30\nshot after\n' >"$work/load.script"
"$program" --headless --pref "$work/linux-pref" --script "$work/save.script" --state "$work/linux.sav" \
  --shot-dir "$work/linux-save" "${images[@]}" >/dev/null 2>&1 || fail "the save failed on Linux"

# The Windows save: everything by Windows names, the script with CRLF line ends, a state file there.
mkdir "$work/disques à jouer" "$work/états"
for n in 1 2 3 4 5; do cp "$disks/bolt$n.adf" "$work/disques à jouer/bölt$n.adf"; done
sed 's/$/\r/' "$work/save.script" >"$work/sauvé.script"
head -c 5000 /dev/urandom >"$work/états/partie.sav"
win --headless --pref "$(winpath "$work/préférences")" --script "$(winpath "$work/sauvé.script")" \
  --state "$(winpath "$work/états/partie.sav")" --shot-dir "$(winpath "$work/clichés")" \
  "$(winpath "$work/disques à jouer")"\\bölt{1,2,3,4,5}.adf >"$work/out" 2>&1 ||
  fail "the save failed on Windows: $(last_lines)"
[ -d "$work/préférences" ] || fail "the preference folder was not made"
cmp -s "$work/états/partie.sav" "$work/linux.sav" || fail "the Windows state is not the Linux state's bytes"
ls "$work/états" | grep -q '\.tmp$' && fail "a temporary file was left: $(ls "$work/états")"
cmp -s "$work/clichés/after.png" "$work/linux-save/after.png" || fail "the play after the save differs on Windows"

# Each loads the other's state: the same picture 30 frames on.
cp "$work/linux.sav" "$work/from-linux.sav"
win --headless --pref "$(winpath "$work/préférences")\\" --script "$work/load.script" --state "$work/from-linux.sav" \
  --shot-dir "$work/wine-load" "${images[@]}" >"$work/out" 2>&1 ||
  fail "the Linux state did not load on Windows: $(last_lines)"
cmp -s "$work/wine-load/after.png" "$work/linux-save/after.png" || fail "the Linux state plays on differently on Windows"
"$program" --headless --pref "$work/linux-pref" --script "$work/load.script" --state "$work/états/partie.sav" \
  --shot-dir "$work/linux-load" "${images[@]}" >"$work/out" 2>&1 ||
  fail "the Windows state did not load on Linux: $(last_lines)"
cmp -s "$work/linux-load/after.png" "$work/linux-save/after.png" || fail "the Windows state plays on differently on Linux"

echo "$failures failed"
[ "$failures" = 0 ]
