# Runs one tool command line and checks what it did: cmake -DTOOL=... -DARGS="a|b" [-DWORKDIR=...]
#   [-DEXPECTED=file] [-DSTATUS=n] [-DUNCHANGED=file] [-DLINE=text] [-DREFUSED=text]
#   [-DLAUNCHER="x|y"] -DOUT=file -P run_tool.cmake
# ARGS separates arguments with "|". EXPECTED is compared byte for byte with standard output;
# UNCHANGED names a file whose bytes must be the same after the run as before it; LINE is the one
# line (LF after it) that standard output must hold. REFUSED is what a refused command line is told
# ("qmview: unknown option --x"): standard error must begin with it, "; nothing was read or
# written", LF and the usage, and standard output must be empty. LAUNCHER, its words
# also separated with "|", goes before the tool (the command that runs a Windows program under
# wine).
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" launcher "${LAUNCHER}")
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
if(NOT DEFINED WORKDIR)
  set(WORKDIR ".")
endif()
if(DEFINED UNCHANGED)
  file(SHA256 "${UNCHANGED}" before)
endif()
execute_process(COMMAND ${launcher} "${TOOL}" ${args} WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_FILE "${OUT}" ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "${TOOL} ${ARGS}: exit status ${status}, expected ${STATUS}\n${errors}")
endif()
if(DEFINED EXPECTED)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${TOOL} ${ARGS}: output ${OUT} differs from ${EXPECTED}\n${errors}")
  endif()
endif()
if(DEFINED LINE)
  file(READ "${OUT}" output)
  if(NOT output STREQUAL "${LINE}\n")
    message(FATAL_ERROR "${TOOL} ${ARGS}: wrote [${output}], expected the line [${LINE}]\n${errors}")
  endif()
endif()
if(DEFINED REFUSED)
  file(READ "${OUT}" output)
  get_filename_component(name "${TOOL}" NAME_WE)
  string(FIND "${errors}" "${REFUSED}; nothing was read or written\nusage: ${name} " at)
  if(NOT at EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "${TOOL} ${ARGS}: wrote [${output}] and on standard error [${errors}], expected "
                        "[${REFUSED}; nothing was read or written] and the usage on standard error alone")
  endif()
endif()
if(DEFINED UNCHANGED)
  file(SHA256 "${UNCHANGED}" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${TOOL} ${ARGS}: changed ${UNCHANGED}")
  endif()
endif()
