# wine_session.sh - what the Wine tests share, sourced by them: a work folder removed at the end,
# failures counted, the Windows package unzipped into a folder whose name is not ASCII, and
# `win` running its program under Wine (WINEPREFIX comes from the test; Wine's own messages off).
# Skipped with 77 where Wine is missing. Needs: $zip.
command -v wine >/dev/null || { echo "SKIP: no wine"; exit 77; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
cleanup_work() { rm -rf "$work"; }
trap cleanup_work EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/Spiele für später"
unzip -q "$zip" -d "$work/Spiele für später" || { echo "FAIL: cannot unzip $zip"; exit 1; }
exe="$work/Spiele für später/$(basename "$zip" .zip)/boltrush.exe"
win() { wine "$exe" "$@"; }
# A Unix path as the Windows program names it: drive Z: and backslashes.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
