# Checks that the Windows programs ask for nothing that Windows 7 lacks:
# cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P windows7_imports.cmake
# Every DLL a program imports must be one that Windows 7 has (the C runtime msvcrt.dll, not the
# Universal CRT, which Windows 7 lacks), and every function it imports from the system's own DLLs
# must be on the list in windows7_functions.txt beside this script: functions whose documentation
# gives Windows 7 or earlier as the minimum supported client. The build's _WIN32_WINNT (0x0601)
# keeps the system headers from declaring most later functions, but not every one (MinGW-w64
# declares GetSystemTimePreciseAsFileTime, of Windows 8, whatever it is set to); the list catches
# the rest. A function that a change begins to import fails here until someone has looked it up
# and added it.
cmake_minimum_required(VERSION 3.25)
set(system_dlls KERNEL32.DLL USER32.DLL ADVAPI32.DLL)
set(allowed_dlls ${system_dlls} MSVCRT.DLL)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/windows7_functions.txt known REGEX "^[A-Za-z_]")
set(unknown)
set(count 0)
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${program}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(dll "")
  foreach(line ${lines})
    if(line MATCHES "^[\t ]*DLL Name: (.+)$")
      string(TOUPPER "${CMAKE_MATCH_1}" dll)
      if(NOT dll IN_LIST allowed_dlls)
        message(FATAL_ERROR "${program} imports ${CMAKE_MATCH_1}, which Windows 7 lacks or the package does not hold")
      endif()
    elseif(dll IN_LIST system_dlls AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_]*)$")
      math(EXPR count "${count} + 1")
      if(NOT CMAKE_MATCH_1 IN_LIST known)
        list(APPEND unknown "${CMAKE_MATCH_1} (${program})")
      endif()
    elseif(line STREQUAL "")
      set(dll "")
    endif()
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no imports found in ${PROGRAMS}")
endif()
if(unknown)
  list(JOIN unknown "\n  " text)
  message(FATAL_ERROR "imported functions not on the list of Windows 7's (cmake/windows7_functions.txt; look up "
                      "each one's minimum supported client, and add it only if that is Windows 7 or earlier):\n  ${text}")
endif()
message(STATUS "${count} imports of the system's DLLs, every one of Windows 7")
