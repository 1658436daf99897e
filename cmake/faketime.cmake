# libfaketime for the tests that set the date: QUILLMERE_FAKETIME_LIBRARY, which every such test
# takes (none searches on its own). Included from the top-level CMakeLists.txt.
#
# A machine that also runs 32-bit programs (32-bit wine, say) may keep a 32-bit libfaketime beside
# its own, and ld.so ignores a preloaded library of another word size ("wrong ELF class"): the date
# would silently stay today's. So a library is taken only when its ELF class and machine are those
# of the programs it is preloaded into. A native build preloads it into the programs it makes (and
# the scripts that start them), so those are the ones of a program built by the build's compiler; a
# cross-build for Windows preloads it into the build machine's 64-bit wine and a Linux build of the
# program, so those are the build machine's own, as CMake itself has them.

# The ELF class and machine of a file ("02-3e00": 64-bit, x86-64), or "" when it is no ELF file.
function(quillmere_elf_kind file out)
  set(kind "")
  if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(READ "${file}" header LIMIT 20 HEX)
    string(LENGTH "${header}" length)
    if(length EQUAL 40 AND header MATCHES "^7f454c46")
      string(SUBSTRING "${header}" 8 2 class)
      string(SUBSTRING "${header}" 36 4 machine)
      set(kind "${class}-${machine}")
    endif()
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
endfunction()

# The kind of program the library goes into.
if(CMAKE_CROSSCOMPILING)
  quillmere_elf_kind("${CMAKE_COMMAND}" QUILLMERE_FAKETIME_KIND)
else()
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/faketime-probe)
  file(WRITE ${probe_dir}/probe.cpp "int main() { return 0; }\n")
  try_compile(probe_built ${probe_dir}/build SOURCES ${probe_dir}/probe.cpp COPY_FILE ${probe_dir}/probe)
  set(QUILLMERE_FAKETIME_KIND "")
  if(probe_built)
    quillmere_elf_kind(${probe_dir}/probe QUILLMERE_FAKETIME_KIND)
  endif()
endif()

# Where libfaketime is kept: Debian's and Ubuntu's multiarch directories (the build's own first),
# other distributions' lib64 and lib, and a build from source under /usr/local.
set(QUILLMERE_FAKETIME_PLACES
    /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime /usr/lib64/faketime /usr/lib/faketime /usr/local/lib64/faketime
    /usr/local/lib/faketime /usr/lib/*/faketime /usr/local/lib/*/faketime /usr/lib32/faketime)

# A library given on the command line (-DQUILLMERE_FAKETIME_LIBRARY=...) or found by an earlier
# configuration is kept while it is of the right kind; one of another kind is replaced.
set(found "")
if(QUILLMERE_FAKETIME_KIND)
  set(candidates "${QUILLMERE_FAKETIME_LIBRARY}")
  foreach(place ${QUILLMERE_FAKETIME_PLACES})
    file(GLOB matches ${place}/libfaketime.so.1)
    list(APPEND candidates ${matches})
  endforeach()
  foreach(candidate ${candidates})
    quillmere_elf_kind("${candidate}" kind)
    if(kind STREQUAL QUILLMERE_FAKETIME_KIND)
      set(found "${candidate}")
      break()
    endif()
  endforeach()
  if(EXISTS "${QUILLMERE_FAKETIME_LIBRARY}" AND NOT found STREQUAL QUILLMERE_FAKETIME_LIBRARY)
    message(STATUS "libfaketime ${QUILLMERE_FAKETIME_LIBRARY} is not of this build's word size: not used")
  endif()
endif()
if(found)
  message(STATUS "libfaketime for the tests that set the date: ${found}")
else()
  message(WARNING "no libfaketime of this build's word size found (install the faketime package): the tests "
                  "that set the date will fail or be skipped")
endif()
set(QUILLMERE_FAKETIME_LIBRARY "${found}" CACHE FILEPATH "libfaketime of the programs the tests date" FORCE)
