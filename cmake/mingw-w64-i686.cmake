# Cross-building the 32-bit Windows programs on Linux with Debian's MinGW-w64
# (g++-mingw-w64-i686), for the 32-bit Windows that the 64-bit programs do not start on:
# cmake --preset windows-x86, or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake. Their tests run
# under 32-bit wine (wine32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLMERE_MINGW_PREFIX i686-w64-mingw32)
set(QUILLMERE_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
