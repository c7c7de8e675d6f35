#!/usr/bin/env bash
# package.sh - the two release packages from the package builds:
#   OUT/boltrush-VERSION-linux-x86_64.tar.gz   the program, SDL3 in lib/, found through its rpath
#   OUT/boltrush-VERSION-windows-x86_64.zip    the one static program
# each with the players' README, the user's guide and the licences of what it holds.
#
#   scripts/package.sh VERSION LINUX_BUILD WINDOWS_BUILD OUT
set -euo pipefail
[ $# = 4 ] || { echo "usage: $0 VERSION LINUX_BUILD WINDOWS_BUILD OUT" >&2; exit 2; }
version=$1
linux_build=$2
windows_build=$3
mkdir -p "$4"
out=$(cd "$4" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/boltrush"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The archives' times and owners come from the last commit, so that a package made twice from the
# same tree is the same file.
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)

# licences DEST NAME=FILE...: the licence texts, as NAME.txt.
licences() {
  local dest=$1/licences pair
  shift
  mkdir -p "$dest"
  for pair in "$@"; do
    cp "${pair#*=}" "$dest/${pair%%=*}.txt"
  done
}

# Licences of what both programs hold: SDL3 (bundled or inside), Dear ImGui, libzip, libepoxy, the
# Lato fonts and stb_image (inside).
common_licences=(
  SDL3="$cache/licences/SDL3.txt" "Dear ImGui=$cache/licences/Dear ImGui.txt"
  libzip="$cache/licences/libzip.txt" libepoxy="$cache/licences/libepoxy.txt"
  "Lato fonts=/usr/share/doc/fonts-lato/copyright" stb=/usr/share/doc/libstb-dev/copyright
)

# Linux: SDL3 beside the program in lib/, under the name the program asks for.
name="boltrush-$version-linux-x86_64"
dir="$stage/$name"
mkdir -p "$dir/lib"
strip -o "$dir/boltrush" "$linux_build/boltrush"
soname=$(objdump -p "$dir/boltrush" | awk '$1 == "NEEDED" && $2 ~ /^libSDL3/ {print $2}')
strip -o "$dir/lib/$soname" "$(readlink -f "$cache/sdl3/lib/$soname")"
cp "$root/docs/packages/README-linux.txt" "$dir/README.txt"
cp "$root/docs/runtime.md" "$dir/guide.md"
licences "$dir" "${common_licences[@]}"
find "$dir" -exec touch -h -d "@$stamp" {} +
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
    -czf "$out/$name.tar.gz" "$name"
echo "package: $out/$name.tar.gz"

# Windows: text files with CRLF line ends, as Notepad and every Windows editor expect.
name="boltrush-$version-windows-x86_64"
dir="$stage/$name"
mkdir -p "$dir"
x86_64-w64-mingw32-strip -o "$dir/boltrush.exe" "$windows_build/boltrush.exe"
sed 's/$/\r/' "$root/docs/packages/README-windows.txt" >"$dir/README.txt"
sed 's/$/\r/' "$root/docs/runtime.md" >"$dir/guide.md"
licences "$dir" "${common_licences[@]}" FreeType="$cache/licences/FreeType.txt" \
  zlib=/usr/share/doc/libz-mingw-w64-dev/copyright \
  "mingw-w64 runtime=/usr/share/doc/mingw-w64-x86-64-dev/copyright" \
  "GCC runtime=/usr/share/doc/gcc-mingw-w64-base/copyright"
for f in "$dir"/licences/*.txt; do sed -i 's/\r*$/\r/' "$f"; done
find "$dir" -exec touch -h -d "@$stamp" {} +
rm -f "$out/$name.zip"
(cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -D "$out/$name.zip" -@)
echo "package: $out/$name.zip"
