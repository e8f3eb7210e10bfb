# Cross-building for Windows x86-64 with Debian's mingw-w64 (posix threads, which std::thread needs).
# tools/windows/build copies this file into the toolchain cache and builds Qt with the copy: Qt's own
# qt.toolchain.cmake remembers the path of the file it was built with, so the copy must stay put.
# The libraries are looked for only in the cache's prefix, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(XL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${XL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${XL_MINGW}-windres)

# The cache's layout: <cache>/toolchain/<this file>, <cache>/prefix/{sodium,icu,qt}.
get_filename_component(XL_WIN_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${XL_MINGW} ${XL_WIN_PREFIX}/sodium ${XL_WIN_PREFIX}/icu ${XL_WIN_PREFIX}/qt)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the cross-built libsodium only; the host's .pc files describe Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${XL_WIN_PREFIX}/sodium/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
