# The sysop tools: their command lines run on the fixtures, and a real browser looks at a page
# that qmview wrote, and their folders include one another only through common/. (Their unit tests,
# in folders mirroring tools/, join quillmere_tests; tools/CMakeLists.txt adds and links them.)
# The Windows build includes this from tests/windows.cmake with QM_TOOL_LAUNCHER set to the
# command that runs a program under wine: the same command lines then run qmview.exe and
# qmstat.exe on the same fixtures, and QM_TOOL_TESTS names the tests that need wine.

set(QM_FIXTURES ${CMAKE_CURRENT_LIST_DIR}/fixtures)
set(QM_OUT ${CMAKE_CURRENT_BINARY_DIR}/tools-out)
file(MAKE_DIRECTORY ${QM_OUT})

# qm_tool_test(NAME tool "args|separated|by|bars" STATUS n [EXPECTED file] [UNCHANGED file] [LINE text]
#              [REFUSED line])
function(qm_tool_test name tool args)
  cmake_parse_arguments(T "" "STATUS;EXPECTED;UNCHANGED;LINE;REFUSED" "" ${ARGN})
  set(defines -DTOOL=$<TARGET_FILE:${tool}> "-DARGS=${args}" -DSTATUS=${T_STATUS} -DWORKDIR=${QM_FIXTURES}
              -DOUT=${QM_OUT}/${name}.out)
  if(T_EXPECTED)
    list(APPEND defines -DEXPECTED=${QM_FIXTURES}/${T_EXPECTED})
  endif()
  if(T_UNCHANGED)
    list(APPEND defines -DUNCHANGED=${QM_FIXTURES}/${T_UNCHANGED})
  endif()
  if(T_LINE)
    list(APPEND defines "-DLINE=${T_LINE}")
  endif()
  if(T_REFUSED)
    list(APPEND defines "-DREFUSED=${T_REFUSED}")
  endif()
  if(QM_TOOL_LAUNCHER)
    list(JOIN QM_TOOL_LAUNCHER "|" launcher)
    list(APPEND defines "-DLAUNCHER=${launcher}")
  endif()
  add_test(NAME tools.${name} COMMAND ${CMAKE_COMMAND} ${defines} -P ${CMAKE_CURRENT_LIST_DIR}/run_tool.cmake)
  set(QM_TOOL_TESTS ${QM_TOOL_TESTS} tools.${name} PARENT_SCOPE)
endfunction()

qm_tool_test(qmview_ansi qmview "DAYSTAT.DOC" STATUS 0 EXPECTED DAYSTAT.ansi)
qm_tool_test(qmview_colours qmview "--colours|colours.txt|DAYSTAT.DOC" STATUS 0 EXPECTED DAYSTAT.remapped.ansi)
qm_tool_test(qmview_html qmview "--html|DAYSTAT.DOC" STATUS 0 EXPECTED DAYSTAT.html)
qm_tool_test(qmview_html_chart qmview "--html|--chart|NLYEAR.26|DAYSTAT.DOC" STATUS 0 EXPECTED DAYSTAT.chart.html)
qm_tool_test(qmview_usage qmview "/?" STATUS 0)
qm_tool_test(qmview_version qmview "--version" STATUS 0 LINE "qmview ${PROJECT_VERSION}")
qm_tool_test(qmview_version_before_reading qmview "NOSUCH.DOC|-V" STATUS 0 LINE "qmview ${PROJECT_VERSION}")
qm_tool_test(qmview_no_bulletin qmview "" STATUS 2 REFUSED "qmview: no bulletin given")
# A command line the tool cannot take is named, as quillmere names an unknown option, before the usage.
qm_tool_test(qmview_unknown_option qmview "--bogus|DAYSTAT.DOC" STATUS 2
             REFUSED "qmview: unknown option --bogus")
qm_tool_test(qmview_unknown_short_option qmview "DAYSTAT.DOC|-x" STATUS 2 REFUSED "qmview: unknown option -x")
qm_tool_test(qmview_colours_without_file qmview "DAYSTAT.DOC|--colours" STATUS 2
             REFUSED "qmview: --colours needs a file after it")
qm_tool_test(qmview_two_bulletins qmview "DAYSTAT.DOC|NOSUCH.DOC" STATUS 2
             REFUSED "qmview: one bulletin at a time (DAYSTAT.DOC and NOSUCH.DOC)")
qm_tool_test(qmview_missing qmview "NOSUCH.DOC" STATUS 2)
qm_tool_test(qmview_chart_without_html qmview "--chart|NLYEAR.26|DAYSTAT.DOC" STATUS 2)
qm_tool_test(qmview_bad_colours qmview "--colours|NLYEAR.csv|DAYSTAT.DOC" STATUS 2)

qm_tool_test(qmstat_csv qmstat "NLYEAR.26" STATUS 0 EXPECTED NLYEAR.csv UNCHANGED NLYEAR.26)
qm_tool_test(qmstat_json qmstat "--json|NLYEAR.26" STATUS 0 EXPECTED NLYEAR.json)
qm_tool_test(qmstat_svg qmstat "--svg|NLYEAR.26" STATUS 0 EXPECTED NLYEAR.svg)
qm_tool_test(qmstat_check_sound qmstat "--check|NLYEAR.26" STATUS 0 EXPECTED NLYEAR.check UNCHANGED NLYEAR.26)
qm_tool_test(qmstat_check_yearly qmstat "--check|damaged/NLYEAR.26" STATUS 1 EXPECTED damaged/NLYEAR.check
             UNCHANGED damaged/NLYEAR.26)
qm_tool_test(qmstat_check_monthly qmstat "--check|damaged/nlmonth.26" STATUS 1 EXPECTED damaged/nlmonth.check
             UNCHANGED damaged/nlmonth.26)
qm_tool_test(qmstat_check_unreadable qmstat "--check|NOSUCH.26" STATUS 2)
qm_tool_test(qmstat_check_directory qmstat "--check|damaged" STATUS 2)
qm_tool_test(qmstat_usage qmstat "--help" STATUS 0)
qm_tool_test(qmstat_version qmstat "--version" STATUS 0 LINE "qmstat ${PROJECT_VERSION}")
qm_tool_test(qmstat_version_before_reading qmstat "--check|NOSUCH.26|-V" STATUS 0 LINE "qmstat ${PROJECT_VERSION}")
qm_tool_test(qmstat_two_modes qmstat "--json|--check|NLYEAR.26" STATUS 2
             REFUSED "qmstat: one of --json, --svg and --check at a time")
qm_tool_test(qmstat_unknown_option qmstat "--bogus|NLYEAR.26" STATUS 2 REFUSED "qmstat: unknown option --bogus")
qm_tool_test(qmstat_unknown_short_option qmstat "NLYEAR.26|-j" STATUS 2 REFUSED "qmstat: unknown option -j")
qm_tool_test(qmstat_two_files qmstat "NLYEAR.26|NLYEAR.26" STATUS 2
             REFUSED "qmstat: one file at a time (NLYEAR.26 and NLYEAR.26)")
qm_tool_test(qmstat_no_file qmstat "" STATUS 2 REFUSED "qmstat: no statistics file given")

# qmview and qmstat share code through tools/common/ only, never by including each other.
add_test(NAME tools.includes_point_to_common
         COMMAND ${CMAKE_COMMAND} -DTOOLS=${PROJECT_SOURCE_DIR}/tools -P ${CMAKE_CURRENT_LIST_DIR}/tool_includes.cmake)

# Headless Chromium renders the page qmview writes for the fixture bulletin; the script checks
# colours in its screenshot, and skips (77) where no Chromium is installed.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND NOT QM_TOOL_LAUNCHER)
  add_test(NAME tools.qmview_in_browser
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/browser_check.py
                   --qmview $<TARGET_FILE:qmview> --bulletin ${QM_FIXTURES}/DAYSTAT.DOC
                   --chart ${QM_FIXTURES}/NLYEAR.26 --workdir ${QM_OUT}/browser)
  set_tests_properties(tools.qmview_in_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
