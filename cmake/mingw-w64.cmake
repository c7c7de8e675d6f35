# mingw-w64.cmake - the toolchain for 64-bit Windows: Debian's mingw-w64 compilers with POSIX
# threads, finding libraries only in their own folder and in the Windows libraries that
# `scripts/setup.sh --packages` builds into the cache folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(BOLTRUSH_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/boltrush/windows")
else()
  set(BOLTRUSH_WINDOWS_PREFIX "$ENV{HOME}/.cache/boltrush/windows")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BOLTRUSH_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the Windows libraries' own descriptions, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${BOLTRUSH_WINDOWS_PREFIX}/lib/pkgconfig:${BOLTRUSH_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
