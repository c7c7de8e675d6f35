#!/usr/bin/env bash
# Photographs each chipset program's disk with the reference emulator (fs-uae, run as a black box
# under its own Xvfb) and writes its raw frame to references/<name>.png.
#   make_references.sh BUILD [NAME...]
# BUILD is a configured build folder whose tests/chipset holds the disks (make chipset-refs builds
# them); without names every disk there is photographed. CHIPSET_SETTLE (seconds after start,
# default 25) is how long the emulator runs before the first screenshot; the picture is kept once
# two screenshots taken a few seconds apart agree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: make_references.sh BUILD [NAME...]" >&2; exit 2; }
disks="$1/tests/chipset"
shift
for tool in fs-uae Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "make_references: $tool is missing (scripts/setup.sh --references installs it)" >&2; exit 1; }
done
version=$(fs-uae --version 2>/dev/null | head -n1)
recorded=$(sed -n 's/^fs-uae version: //p' "$here/references/README.md")
if [ "$version" != "$recorded" ]; then
  echo "make_references: fs-uae is $version, the references were made with $recorded; update README.md if this is meant" >&2
fi
settle=${CHIPSET_SETTLE:-25}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for disk in "$disks"/chipset_*_disk.adf; do
    name=${disk##*/chipset_}
    names+=("${name%_disk.adf}")
  done
fi

work=$(mktemp -d)
xvfb=
uae=
cleanup() {
  [ -n "$uae" ] && kill "$uae" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "make_references: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

failed=0
for name in "${names[@]}"; do
  disk="$disks/chipset_${name}_disk.adf"
  [ -f "$disk" ] || { echo "make_references: no disk $disk" >&2; failed=1; continue; }
  run="$work/$name"
  mkdir -p "$run/shots"
  # A copy, so that nothing the emulator does can touch the built disk.
  cp "$disk" "$run/disk.adf"
  # The command recorded in references/README.md.
  fs-uae --amiga_model=A1200 --floppy_drive_0="$run/disk.adf" --base_dir="$run" \
    --screenshots_output_dir="$run/shots" >"$run/log" 2>&1 &
  uae=$!
  sleep "$settle"
  window=
  for _ in $(seq 20); do
    window=$(xdotool search --pid "$uae" 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    sleep 1
  done
  # shoot: one more screenshot in $run/shots, its path in $shot ("" when none came). The key is
  # sometimes missed: F12 held, S pressed, F12 let go, until a new file appears.
  shots() {
    local files=("$run"/shots/*-full-*.png)
    [ -e "${files[0]}" ] && echo "${#files[@]}" || echo 0
  }
  shoot() {
    local before
    before=$(shots)
    shot=
    for _ in $(seq 10); do
      [ -n "$window" ] || return 0
      xdotool windowfocus "$window" 2>/dev/null || true
      xdotool keydown --window "$window" F12 sleep 0.3 key --window "$window" s sleep 0.3 keyup --window "$window" F12
      sleep 2
      if [ "$(shots)" -gt "$before" ]; then
        shot=$(printf '%s\n' "$run"/shots/*-full-*.png | sort | tail -n1)
        return 0
      fi
    done
  }
  # The picture is taken once two screenshots a few seconds apart are the same: a machine slowed
  # down by a busy host may still be booting after the settling time.
  settled=
  shoot
  previous=$shot
  for _ in $(seq 8); do
    [ -n "$previous" ] || break
    sleep 3
    shoot
    [ -n "$shot" ] || break
    if cmp -s "$previous" "$shot"; then settled=$shot; break; fi
    previous=$shot
  done
  shot=$settled
  kill "$uae" 2>/dev/null || true
  wait "$uae" 2>/dev/null || true
  uae=
  if [ -z "$shot" ]; then
    cp "$run/log" "$disks/$name-uae.log"
    echo "make_references: $name: no settled screenshot (fs-uae's log: $disks/$name-uae.log)" >&2
    failed=1
    continue
  fi
  cp "$shot" "$here/references/$name.png"
  echo "make_references: $name.png"
done
exit $failed
