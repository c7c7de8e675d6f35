#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests share (WINEPREFIX, from the test): a first start takes
# several seconds, and two at once in a new prefix would race. Skipped (77) without Wine.
set -u
command -v wine >/dev/null || { echo "SKIP: no wine"; exit 77; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot --init >/dev/null 2>&1
wineserver --wait
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: no Wine prefix in $WINEPREFIX"; exit 1; }
