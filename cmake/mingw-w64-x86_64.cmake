# Cross-building the 64-bit Windows programs on Linux with Debian's MinGW-w64
# (g++-mingw-w64-x86-64): cmake --preset windows, or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake.
# Their tests run under 64-bit wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUILLMERE_MINGW_PREFIX x86_64-w64-mingw32)
set(QUILLMERE_WINE_LOADER wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
