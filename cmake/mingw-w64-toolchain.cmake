# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain.
#
# The posix thread model: the win32 model of GCC 12 has no std::thread. The C++ runtime,
# winpthreads and libgcc link statically, so an executable imports system DLLs only and runs from
# a single file.
#
# TARVIK_WINDOWS_PREFIX, when set, names a folder of libraries built for Windows with this same
# file (scripts/windows-third-party); it is searched like the toolchain's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVIK_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVIK_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVIK_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVIK_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVIK_MINGW_TARGET} ${TARVIK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
