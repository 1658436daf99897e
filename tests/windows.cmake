# The tests of the Windows build. Cross-built on Linux they run under wine (the toolchain file
# finds it), in a wine prefix of the build's own that the fixture windows.prefix makes and whose
# server it starts, and windows.prefix_stop ends; a test that cannot start wine is skipped with
# its reason. Included from the top-level CMakeLists.txt.

# The unit tests (the POSIX host paths, links and modes of tests/platform/files_posix_test.cpp are
# not built; their Windows side is in tests/platform/files_windows_test.cpp). The end-to-end tests
# of tests/e2e start the POSIX program; under wine, wine_runs.py runs quillmere.exe on the same
# golden cases, the reference scenarios, the links a caller may plant and beside the Linux
# program instead, and the tools' command lines run on the same fixtures as on Linux.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME windows.unit_tests COMMAND quillmere_tests)
  return()
endif()

find_program(QUILLMERE_PYTHON NAMES python3 python NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QUILLMERE_WINE_RUNS ${QUILLMERE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/e2e/wine_runs.py
    --wine "${CMAKE_CROSSCOMPILING_EMULATOR}" --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(QUILLMERE_WINE_CLOCK --faketime "${QUILLMERE_FAKETIME_LIBRARY}")
add_test(NAME windows.prefix COMMAND ${QUILLMERE_WINE_RUNS} prepare $<TARGET_FILE:quillmere>)
add_test(NAME windows.prefix_stop COMMAND ${QUILLMERE_WINE_RUNS} stop)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(windows.prefix_stop PROPERTIES FIXTURES_CLEANUP wine)
set(QUILLMERE_WINE_TESTS)

add_test(NAME windows.unit_tests COMMAND ${QUILLMERE_WINE_RUNS} unit $<TARGET_FILE:quillmere_tests>)
# quillmere.exe on every golden case and on the sample BBS, under Windows paths, its files compared
# byte for byte with the expected files of the POSIX build.
add_test(NAME windows.golden
         COMMAND ${QUILLMERE_WINE_RUNS} golden $<TARGET_FILE:quillmere> --source ${PROJECT_SOURCE_DIR}
                 ${QUILLMERE_WINE_CLOCK} --work ${CMAKE_BINARY_DIR}/wine-golden)
# The host's symbolic and hard links where the run makes, reads, replaces, deletes or locks its
# files, as a caller may plant them for a run as root.
add_test(NAME windows.links
         COMMAND ${QUILLMERE_WINE_RUNS} links $<TARGET_FILE:quillmere> --source ${PROJECT_SOURCE_DIR}
                 ${QUILLMERE_WINE_CLOCK} --work ${CMAKE_BINARY_DIR}/wine-work)
# The save of read-only statistics files, and a commit record that names a file in another case.
add_test(NAME windows.save
         COMMAND ${QUILLMERE_WINE_RUNS} save $<TARGET_FILE:quillmere> --source ${PROJECT_SOURCE_DIR}
                 ${QUILLMERE_WINE_CLOCK} --work ${CMAKE_BINARY_DIR}/wine-work)
# The reference scenarios of tests/reference, 20 of each kind (the Linux build runs 25).
add_test(NAME windows.reference_scenarios
         COMMAND ${QUILLMERE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/reference/compare.py $<TARGET_FILE:quillmere>
                 --seeds 20 --jobs 2 ${QUILLMERE_WINE_CLOCK}
                 --wine "${CMAKE_CROSSCOMPILING_EMULATOR}" --wine-prefix ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME windows.reference_wwiv5_scenarios
         COMMAND ${QUILLMERE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/reference/compare.py $<TARGET_FILE:quillmere>
                 --first 100000 --seeds 20 --jobs 2 ${QUILLMERE_WINE_CLOCK}
                 --wine "${CMAKE_CROSSCOMPILING_EMULATOR}" --wine-prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set_tests_properties(windows.reference_scenarios windows.reference_wwiv5_scenarios PROPERTIES PROCESSORS 2)
list(APPEND QUILLMERE_WINE_TESTS windows.unit_tests windows.golden windows.links windows.save windows.reference_scenarios
     windows.reference_wwiv5_scenarios)

# The Linux program and quillmere.exe at once on one tree: the Linux program built for the build
# machine from the same sources, in a build of its own (once, for the 64-bit programs).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  include(ExternalProject)
  ExternalProject_Add(host_quillmere
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target quillmere
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  add_dependencies(quillmere_tests host_quillmere)
  add_test(NAME windows.with_linux_runs
           COMMAND ${QUILLMERE_WINE_RUNS} together $<TARGET_FILE:quillmere> --linux ${CMAKE_BINARY_DIR}/host/quillmere
                   --source ${PROJECT_SOURCE_DIR} ${QUILLMERE_WINE_CLOCK} --work ${CMAKE_BINARY_DIR}/wine-work)
  list(APPEND QUILLMERE_WINE_TESTS windows.with_linux_runs)
endif()

# qmview.exe and qmstat.exe on the fixtures of the Linux build's tool tests, through wine.
set(QM_TOOL_LAUNCHER ${QUILLMERE_WINE_RUNS} run)
include(${CMAKE_CURRENT_LIST_DIR}/tools/tests.cmake)
list(APPEND QUILLMERE_WINE_TESTS ${QM_TOOL_TESTS})

set_tests_properties(${QUILLMERE_WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 600)

# Nothing newer than Windows 7 is imported, and the package holds what the README lists.
find_program(QUILLMERE_OBJDUMP ${QUILLMERE_MINGW_PREFIX}-objdump objdump REQUIRED)
add_test(NAME windows.windows7_imports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUILLMERE_OBJDUMP}
                 "-DPROGRAMS=$<TARGET_FILE:quillmere>;$<TARGET_FILE:qmview>;$<TARGET_FILE:qmstat>"
                 -P ${PROJECT_SOURCE_DIR}/cmake/windows7_imports.cmake)
add_test(NAME windows.package_contents
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DREADME=${PROJECT_SOURCE_DIR}/README.md
                 -DWORK=${CMAKE_BINARY_DIR}/package-contents -P ${PROJECT_SOURCE_DIR}/cmake/windows_package_check.cmake)
