# What both Windows toolchains share (mingw-w64-x86_64.cmake and mingw-w64-i686.cmake set
# QUILLMERE_MINGW_PREFIX and QUILLMERE_WINE_LOADER, then include this): Debian's MinGW-w64 compilers,
# the target's tree for headers and libraries, and wine to run the test programs. The programs are
# linked statically (CMakeLists.txt), so they need no DLL beside them on a bare Windows.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest needs std::mutex, which the win32 model lacks; the programs
# themselves run on one thread and link winpthread statically like the rest of the runtime.
set(CMAKE_C_COMPILER ${QUILLMERE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMERE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMERE_MINGW_PREFIX}-windres)

# Headers and libraries come from the target's tree only; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMERE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under wine, started through the loader itself (Debian's /usr/lib/wine/wine64
# or wine), not through the wine script, so that what is preloaded into wine reaches no shell.
find_program(QUILLMERE_WINE NAMES ${QUILLMERE_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUILLMERE_WINE NAMES ${QUILLMERE_WINE_LOADER} NO_CMAKE_FIND_ROOT_PATH)
if(QUILLMERE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMERE_WINE})
endif()
