#!/usr/bin/env bash
# setup.sh - installs what boltrush builds and tests with on Debian 12 or later, and builds SDL3
# and Dear ImGui from Debian's source packages into a cache folder outside the checkout.
# Idempotent: a second run checks and returns quickly. Run as root or as a user with sudo.
#
#   scripts/setup.sh [--quiet] [--packages] [--references]
#
# The cache folder is ${XDG_CACHE_HOME:-$HOME/.cache}/boltrush: sdl3-<version>/ and
# imgui-<version>/ hold the built libraries, and the links sdl3 and imgui name the ones in use.
#
# --packages adds what the release packages need (`make dist`, and `make test`, which tests them):
# the mingw-w64 cross compilers and Wine, and, built from Debian's source packages,
#   windows/       SDL3, FreeType, libzip, libepoxy and Dear ImGui for 64-bit Windows, static;
#   linux-static/  libzip and libepoxy for the Linux package, static and position-independent.
#
# --references adds the reference emulator that `make chipset-refs` photographs the chipset
# programs with (fs-uae); make test needs only the pictures committed from it.
set -euo pipefail

quiet=0
packages_too=0
references_too=0
for arg in "$@"; do
  case "$arg" in
    --quiet) quiet=1 ;;
    --packages) packages_too=1 ;;
    --references) references_too=1 ;;
    *) echo "setup: unknown argument $arg" >&2; exit 2 ;;
  esac
done
say() { [ "$quiet" = 1 ] || echo "setup: $*"; }
root=$(cd "$(dirname "$0")/.." && pwd)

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
[ "$packages_too" = 1 ] && packages+=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev meson wine wine64
)
[ "$references_too" = 1 ] && packages+=(fs-uae)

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
# its apt sources, with unstable, trixie and the machine's own release as source lines (the mirror
# does not serve every version it lists). Nothing of it outside a temp folder.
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
    local release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -z "$release" ] || [ "$release" = trixie ] || echo "deb-src [signed-by=$key] $uri $release main"
  } >"$aptdir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/parts"
            -o "Dir::State::Lists=$aptdir/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  say "reading source package lists"
  apt-get "${apt_opts[@]}" update -qq >/dev/null
}

# fetch_source PACKAGE DEST_VAR: downloads and unpacks the newest fetchable version of PACKAGE
# (the mirror may list a version whose files it no longer serves); sets DEST_VAR to the source
# folder and ${DEST_VAR}_VERSION to its upstream version. When only a version's upstream tarball
# can be had (checked against the signed index like every file), that is unpacked without
# Debian's changes.
fetch_source() {
  local pkg=$1 out=$2 work version orig
  source_setup
  work=$(mktemp -d -p "$aptdir")
  for version in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '/^Version:/{print $2}'); do
    if (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null 2>&1); then
      (cd "$work" && dpkg-source --no-check -x ./*.dsc src >/dev/null)
    else
      orig=$(find "$work" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n 1)
      if [ -z "$orig" ]; then
        rm -rf "${work:?}"/*
        continue
      fi
      mkdir "$work/src"
      tar -xf "$orig" -C "$work/src" --strip-components=1
    fi
    printf -v "$out" '%s' "$work/src"
    printf -v "${out}_VERSION" '%s' "${version%%-*}"
    return 0
  done
  echo "setup: no fetchable source package for $pkg" >&2
  exit 1
}

# quietly COMMAND...: runs a build step, showing its output only when it fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" = 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

mkdir -p "$cache"

# cmake_install SRC PREFIX ARGS...: a CMake project built as a Release and installed in PREFIX.
cmake_install() {
  local src=$1 prefix=$2
  shift 2
  quietly cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib "$@"
  quietly cmake --build "$src/build" -j "$jobs"
  quietly cmake --install "$src/build"
}

# build_imgui SRC PREFIX CXX AR CFLAGS...: Dear ImGui as a static library with the SDL3 and
# OpenGL 3 backends and the FreeType font builder, and the headers the program includes.
build_imgui() {
  local src=$1 prefix=$2 cxx=$3 ar=$4 obj
  shift 4
  obj=$(mktemp -d -p "$src")
  mkdir -p "$prefix/include" "$prefix/lib"
  local sources=(imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp
                 backends/imgui_impl_sdl3.cpp backends/imgui_impl_opengl3.cpp misc/freetype/imgui_freetype.cpp)
  export IMGUI_CXX="$cxx" IMGUI_CFLAGS="-O2 -std=c++17 -DIMGUI_ENABLE_FREETYPE -I$src -I$src/backends $*"
  export IMGUI_SRC="$src" IMGUI_OBJ="$obj"
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    '$IMGUI_CXX $IMGUI_CFLAGS -c "$IMGUI_SRC/$1" -o "$IMGUI_OBJ/$(basename "${1%.cpp}").o"' _ {}
  rm -f "$prefix/lib/libimgui.a"
  "$ar" rcs "$prefix/lib/libimgui.a" "$obj"/*.o
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h \
     "$src"/backends/imgui_impl_sdl3.h "$src"/backends/imgui_impl_opengl3.h \
     "$src"/misc/freetype/imgui_freetype.h "$prefix/include/"
}

# build_epoxy PREFIX MESON_ARGS...: libepoxy as a static library (it builds with Meson only).
build_epoxy() {
  local prefix=$1
  shift
  fetch_source libepoxy EPOXY_SRC
  say "building libepoxy $EPOXY_SRC_VERSION into $prefix"
  quietly meson setup "$EPOXY_SRC/build" "$EPOXY_SRC" --prefix="$prefix" --libdir=lib --buildtype=release \
    -Ddefault_library=static -Ddocs=false -Dtests=false "$@"
  quietly meson compile -C "$EPOXY_SRC/build" -j "$jobs"
  quietly meson install -C "$EPOXY_SRC/build"
}

# build_libzip PREFIX CMAKE_ARGS...: libzip as a static library reading only what ZIP images use
# (stored and deflated members), with zlib from the system it is built for.
build_libzip() {
  local prefix=$1
  shift
  fetch_source libzip LIBZIP_SRC
  say "building libzip $LIBZIP_SRC_VERSION into $prefix"
  cmake_install "$LIBZIP_SRC" "$prefix" -DBUILD_SHARED_LIBS=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_OSSFUZZ=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@"
}

mkdir -p "$cache"

# SDL3: shared library, no tests or examples.
sdl_options=(-DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF)
if [ ! -f "$cache/sdl3/lib/cmake/SDL3/SDL3Config.cmake" ]; then
  fetch_source libsdl3 SDL_SRC
  prefix="$cache/sdl3-$SDL_SRC_VERSION"
  if [ ! -f "$prefix/lib/cmake/SDL3/SDL3Config.cmake" ]; then
    say "building SDL3 $SDL_SRC_VERSION"
    cmake_install "$SDL_SRC" "$prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF "${sdl_options[@]}"
  fi
  ln -sfn "$(basename "$prefix")" "$cache/sdl3"
fi

# Dear ImGui: static library with the SDL3 and OpenGL 3 backends and the FreeType font builder.
if [ ! -f "$cache/imgui/lib/libimgui.a" ]; then
  fetch_source imgui IMGUI_SRC
  prefix="$cache/imgui-$IMGUI_SRC_VERSION"
  if [ ! -f "$prefix/lib/libimgui.a" ]; then
    say "building Dear ImGui $IMGUI_SRC_VERSION"
    build_imgui "$IMGUI_SRC" "$prefix" c++ ar -fPIC -I"$cache/sdl3/include" $(pkg-config --cflags freetype2)
  fi
  ln -sfn "$(basename "$prefix")" "$cache/imgui"
fi

if [ "$packages_too" = 1 ]; then
  # The Linux package: libzip and libepoxy are not on every desktop, so they go into the program.
  linux="$cache/linux-static"
  [ -f "$linux/lib/libzip.a" ] || build_libzip "$linux"
  [ -f "$linux/lib/libepoxy.a" ] || build_epoxy "$linux" -Dglx=yes -Degl=yes -Dx11=true

  # Windows: everything static, so that the package is the one program.
  win="$cache/windows"
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake")
  if [ ! -f "$win/lib/cmake/SDL3/SDL3Config.cmake" ]; then
    fetch_source libsdl3 SDL_SRC
    say "building SDL3 $SDL_SRC_VERSION for Windows"
    # Debian's source leaves out the precompiled Direct3D shaders; the program draws with OpenGL.
    cmake_install "$SDL_SRC" "$win" "${toolchain[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON "${sdl_options[@]}" \
      -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF -DSDL_GPU=OFF -DSDL_RENDER_GPU=OFF
  fi
  if [ ! -f "$win/lib/libfreetype.a" ]; then
    fetch_source freetype FREETYPE_SRC
    say "building FreeType $FREETYPE_SRC_VERSION for Windows"
    cmake_install "$FREETYPE_SRC" "$win" "${toolchain[@]}" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  fi
  [ -f "$win/lib/libzip.a" ] || build_libzip "$win" "${toolchain[@]}"
  if [ ! -f "$win/lib/libepoxy.a" ]; then
    cross=$(mktemp -p "$cache")
    cat >"$cross" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-gcc-ar-posix'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
    build_epoxy "$win" --cross-file "$cross" -Dglx=no -Degl=no -Dx11=false
    rm -f "$cross"
  fi
  # OpenGL is Windows' own opengl32.dll, which libepoxy's description asks for by the name gl.
  mkdir -p "$win/lib/pkgconfig"
  printf 'Name: gl\nDescription: the system OpenGL\nVersion: 3.3\nLibs: -lopengl32\n' >"$win/lib/pkgconfig/gl.pc"
  if [ ! -f "$win/lib/libimgui.a" ]; then
    fetch_source imgui IMGUI_SRC
    say "building Dear ImGui $IMGUI_SRC_VERSION for Windows"
    build_imgui "$IMGUI_SRC" "$win" x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-ar-posix \
      -I"$win/include" -I"$win/include/freetype2"
  fi

  # The licence texts the packages carry, from the sources of the libraries built here.
  mkdir -p "$cache/licences"
  licence() { # PACKAGE NAME FILE...: the files, one after the other, as licences/NAME.txt
    local package=$1 name=$2 f
    shift 2
    [ -f "$cache/licences/$name.txt" ] && return 0
    fetch_source "$package" LICENCE_SRC
    for f in "$@"; do cat "$LICENCE_SRC/$f"; done >"$cache/licences/$name.txt.part"
    mv "$cache/licences/$name.txt.part" "$cache/licences/$name.txt"
  }
  licence libsdl3 SDL3 LICENSE.txt
  licence imgui "Dear ImGui" LICENSE.txt
  licence libzip libzip LICENSE
  licence libepoxy libepoxy COPYING
  licence freetype FreeType LICENSE.TXT docs/FTL.TXT
fi

say "ready: $cache"
