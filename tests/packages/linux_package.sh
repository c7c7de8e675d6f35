#!/usr/bin/env bash
# The Linux package as a player gets it: unpacked into a folder of its own (with a space in its
# name), with nothing of the build, the cache or the source tree behind it.
# - every library the program loads comes from the system or from the package's lib/;
# - it runs with an empty environment: --version, and the demo's tour headless, whose shots are
#   the same files as this build's program draws;
# - it holds the players' README, the guide and the licences.
# Arguments: the tarball, this build's program, the demo disks' folder, the tour script.
set -u
tarball=$1
program=$2
disks=$3
tour=$4
source "$(dirname "$0")/../checks.sh"

mkdir "$work/any folder"
tar -xzf "$tarball" -C "$work/any folder" || { echo "FAIL: cannot unpack $tarball"; exit 1; }
name=$(basename "$tarball" .tar.gz)
dir="$work/any folder/$name"
version=${name#boltrush-}
version=${version%-linux-x86_64}

runpath=$(readelf -d "$dir/boltrush" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/lib' ] || fail "the program's run path is '$runpath'"
env -i ldd "$dir/boltrush" >"$work/ldd" 2>&1 || fail "ldd failed: $(cat "$work/ldd")"
# "<library> => <path> (<address>)"; the path may hold spaces.
sed -n 's/^[[:space:]]*\([^ ]*\) => \(.*\) (0x[0-9a-f]*)$/\1|\2/p' "$work/ldd" >"$work/libraries"
grep -q "not found" "$work/ldd" && fail "missing libraries: $(grep "not found" "$work/ldd")"
while IFS='|' read -r library path; do
  case "$path" in
    "$dir/lib/"*) [ "${library#libSDL3}" != "$library" ] || fail "$library comes from the package" ;;
    /lib/*|/usr/lib/*) [ "${library#libSDL3}" = "$library" ] || fail "$library comes from $path" ;;
    *) fail "$library comes from '$path'" ;;
  esac
done <"$work/libraries"
grep -q "^[[:space:]]*libSDL3.so.0 => $dir/lib/libSDL3.so.0 " "$work/ldd" || fail "SDL3 is not the package's: $(cat "$work/ldd")"

(cd "$work" && env -i "$dir/boltrush" --version >"$work/version" 2>&1) || fail "--version failed"
[ "$(cat "$work/version")" = "boltrush $version" ] || fail "--version printed: $(cat "$work/version")"

images=("$disks"/bolt{1,2,3,4,5}.adf)
(cd "$work" && env -i "$dir/boltrush" --headless --pref "$work/pref" --script "$tour" \
  --shot-dir "$work/package-shots" "${images[@]}" >"$work/out" 2>&1) || fail "the tour failed: $(tail -n 5 "$work/out")"
"$program" --headless --pref "$work/pref2" --script "$tour" --shot-dir "$work/shots" "${images[@]}" >/dev/null 2>&1 ||
  fail "this build's tour failed"
for shot in "$work"/shots/*.png; do
  cmp -s "$shot" "$work/package-shots/$(basename "$shot")" || fail "$(basename "$shot") differs"
done
[ "$(ls "$work/shots" | wc -l)" = 3 ] || fail "the tour made $(ls "$work/shots" | wc -l) shots, not 3"

for f in README.txt guide.md licences/SDL3.txt licences/libzip.txt licences/libepoxy.txt "licences/Dear ImGui.txt"; do
  [ -s "$dir/$f" ] || fail "the package has no $f"
done

finish
