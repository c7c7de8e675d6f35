#!/usr/bin/env bash
# setup.sh - installs what boltrush builds and tests with on Debian 12 or later, and builds SDL3
# and Dear ImGui from Debian's source packages into a cache folder outside the checkout.
# Idempotent: a second run checks and returns quickly. Run as root or as a user with sudo.
#
#   scripts/setup.sh [--quiet]
#
# The cache folder is ${XDG_CACHE_HOME:-$HOME/.cache}/boltrush: sdl3-<version>/ and
# imgui-<version>/ hold the built libraries, and the links sdl3 and imgui name the ones in use.
set -euo pipefail

quiet=0
[ "${1:-}" = "--quiet" ] && quiet=1
say() { [ "$quiet" = 1 ] || echo "setup: $*"; }

cache="${XDG_CACHE_HOME:-$HOME/.cache}/boltrush"
jobs=$(nproc 2>/dev/null || echo 2)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
  zlib1g-dev libzip-dev libepoxy-dev libfreetype-dev libstb-dev fonts-lato
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev
  libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev
  libegl-dev libgl-dev libgles-dev libdrm-dev libgbm-dev
  libpulse-dev libasound2-dev libpipewire-0.3-dev libudev-dev libdbus-1-dev
  binutils-m68k-linux-gnu gcc-m68k-linux-gnu qemu-user unadf zip unzip
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libgl1 libegl1 mesa-utils xdotool x11-apps
  libgtest-dev libbenchmark-dev python3 clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A private apt configuration for source packages: the machine's own Debian mirror, read from
# its apt sources, with unstable and trixie source lines. Nothing of it outside a temp folder.
aptdir=""
apt_opts=()
source_setup() {
  [ -n "$aptdir" ] && return 0
  local uri
  uri=$(grep -h -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' |
        grep -v -- '-security' | head -n 1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -h -E '^deb ' /etc/apt/sources.list 2>/dev/null | grep -v -- '-security' |
          sed -E 's/^deb (\[[^]]*\] )?//' | awk '{print $1}' | head -n 1 || true)
  fi
  [ -n "$uri" ] || { echo "setup: no Debian mirror found in the apt sources" >&2; exit 1; }
  aptdir=$(mktemp -d)
  trap 'rm -rf "$aptdir"' EXIT
  mkdir -p "$aptdir/lists/partial" "$aptdir/parts"
  local key=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "deb-src [signed-by=$key] $uri unstable main"
    echo "deb-src [signed-by=$key] $uri trixie main"
  } >"$aptdir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/parts"
            -o "Dir::State::Lists=$aptdir/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  say "reading source package lists"
  apt-get "${apt_opts[@]}" update -qq >/dev/null
}

# fetch_source PACKAGE DEST_VAR: downloads and unpacks the newest fetchable version of PACKAGE
# (the mirror may list a version whose files it no longer serves); sets DEST_VAR to the source
# folder and ${DEST_VAR}_VERSION to its upstream version.
fetch_source() {
  local pkg=$1 out=$2 work version dir
  source_setup
  work=$(mktemp -d -p "$aptdir")
  for version in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '/^Version:/{print $2}'); do
    if (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null 2>&1); then
      (cd "$work" && dpkg-source --no-check -x ./*.dsc src >/dev/null)
      dir="$work/src"
      printf -v "$out" '%s' "$dir"
      printf -v "${out}_VERSION" '%s' "${version%%-*}"
      return 0
    fi
    rm -rf "${work:?}"/*
  done
  echo "setup: no fetchable source package for $pkg" >&2
  exit 1
}

mkdir -p "$cache"

# SDL3: shared library, no tests or examples.
if [ ! -f "$cache/sdl3/lib/cmake/SDL3/SDL3Config.cmake" ]; then
  fetch_source libsdl3 SDL_SRC
  prefix="$cache/sdl3-$SDL_SRC_VERSION"
  if [ ! -f "$prefix/lib/cmake/SDL3/SDL3Config.cmake" ]; then
    say "building SDL3 $SDL_SRC_VERSION"
    cmake -S "$SDL_SRC" -B "$SDL_SRC/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DSDL_SHARED=ON -DSDL_STATIC=OFF \
      -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF >/dev/null
    cmake --build "$SDL_SRC/build" -j "$jobs" >/dev/null
    cmake --install "$SDL_SRC/build" >/dev/null
  fi
  ln -sfn "$(basename "$prefix")" "$cache/sdl3"
fi

# Dear ImGui: static library with the SDL3 and OpenGL 3 backends and the FreeType font builder.
if [ ! -f "$cache/imgui/lib/libimgui.a" ]; then
  fetch_source imgui IMGUI_SRC
  prefix="$cache/imgui-$IMGUI_SRC_VERSION"
  if [ ! -f "$prefix/lib/libimgui.a" ]; then
    say "building Dear ImGui $IMGUI_SRC_VERSION"
    mkdir -p "$prefix/include" "$prefix/lib" "$IMGUI_SRC/obj"
    sources=(imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp
             backends/imgui_impl_sdl3.cpp backends/imgui_impl_opengl3.cpp misc/freetype/imgui_freetype.cpp)
    cflags=(-O2 -fPIC -std=c++17 -DIMGUI_ENABLE_FREETYPE -I"$IMGUI_SRC" -I"$IMGUI_SRC/backends"
            -I"$cache/sdl3/include" $(pkg-config --cflags freetype2))
    export IMGUI_CFLAGS="${cflags[*]}" IMGUI_SRC
    printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
      'c++ $IMGUI_CFLAGS -c "$IMGUI_SRC/$1" -o "$IMGUI_SRC/obj/$(basename "${1%.cpp}").o"' _ {}
    ar rcs "$prefix/lib/libimgui.a" "$IMGUI_SRC"/obj/*.o
    cp "$IMGUI_SRC"/imgui.h "$IMGUI_SRC"/imconfig.h "$IMGUI_SRC"/imgui_internal.h "$IMGUI_SRC"/imstb_*.h \
       "$IMGUI_SRC"/backends/imgui_impl_sdl3.h "$IMGUI_SRC"/backends/imgui_impl_opengl3.h \
       "$IMGUI_SRC"/misc/freetype/imgui_freetype.h "$prefix/include/"
  fi
  ln -sfn "$(basename "$prefix")" "$cache/imgui"
fi

say "ready: $cache"
