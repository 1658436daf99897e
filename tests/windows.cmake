# The tests of the Windows build. Cross-built on Linux they run under wine (the toolchain file
# finds it), in a wine prefix of the build's own, one test at a time; a test that cannot start
# wine is skipped with its reason. Included from the top-level CMakeLists.txt.

# The unit tests (the POSIX host paths, links and modes of tests/platform/files_posix_test.cpp are
# not built; their Windows side is in tests/platform/files_windows_test.cpp). The end-to-end tests of tests/e2e start the POSIX
# program; under wine, wine_runs.py runs quillmere.exe on the same golden cases instead.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME windows.unit_tests COMMAND quillmere_tests)
  return()
endif()

find_program(QUILLMERE_PYTHON NAMES python3 python NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QUILLMERE_WINE_RUNS ${QUILLMERE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/e2e/wine_runs.py
    --wine "${CMAKE_CROSSCOMPILING_EMULATOR}" --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME windows.unit_tests
         COMMAND ${QUILLMERE_WINE_RUNS} unit $<TARGET_FILE:quillmere_tests>)
# quillmere.exe on every golden case and on the sample BBS, under Windows paths, its files compared
# byte for byte with the expected files of the POSIX build.
add_test(NAME windows.golden
         COMMAND ${QUILLMERE_WINE_RUNS} golden $<TARGET_FILE:quillmere> --source ${PROJECT_SOURCE_DIR}
                 --faketime "${QUILLMERE_FAKETIME_LIBRARY}" --work ${CMAKE_BINARY_DIR}/wine-golden)
set_tests_properties(windows.unit_tests windows.golden PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
                     RESOURCE_LOCK wine-prefix)
