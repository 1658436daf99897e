# Installing and packaging: `cmake --install build` puts quillmere, qmview, qmstat, their manual
# pages and the package's changelog and copyright in the usual places under CMAKE_INSTALL_PREFIX;
# `cmake --build build --target package` makes a Debian package of the same files. For Windows it
# makes a ZIP instead, of what the README's "On Windows" lists and nothing else: the three .exe,
# the README and the three manual pages as text, side by side. Included from the top-level
# CMakeLists.txt after every target.
include(GNUInstallDirs)

if(TARGET quillmere)
  install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# qmview and qmstat are installed by tools/CMakeLists.txt.

# The changelog's latest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog QUILLMERE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QUILLMERE_CHANGELOG_TOP MATCHES "^quillmere \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with \"${QUILLMERE_CHANGELOG_TOP}\": "
                      "give version ${PROJECT_VERSION} an entry on top")
endif()

# Manual pages and the changelog are installed compressed, as Debian installs them (gzip -9n: no
# name or time stamp inside, so the package's bytes depend on the sources only). Windows has the
# pages as text instead, below.
if(NOT WIN32)
  find_program(QUILLMERE_GZIP gzip REQUIRED)
  set(QUILLMERE_MAN_PAGES)
  foreach(source docs/quillmere.1 docs/qmview.1 docs/qmstat.1 cmake/debian/changelog)
    get_filename_component(name ${source} NAME)
    set(copy ${CMAKE_BINARY_DIR}/doc/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
      COMMAND ${QUILLMERE_GZIP} -9nf ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    if(name MATCHES "[.]1$")
      list(APPEND QUILLMERE_MAN_PAGES ${copy}.gz)
    endif()
  endforeach()
  add_custom_target(installed-docs ALL DEPENDS ${QUILLMERE_MAN_PAGES} ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${QUILLMERE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(WIN32)
  # The manual pages as text for the ZIP (QUILLMERE.TXT, QMVIEW.TXT, QMSTAT.TXT), formatted by the
  # build machine's groff; Windows reads neither a manual page nor gzip.
  find_program(QUILLMERE_GROFF groff NO_CMAKE_FIND_ROOT_PATH)
  if(QUILLMERE_GROFF)
    set(QUILLMERE_MANUAL_TEXTS)
    foreach(page quillmere qmview qmstat)
      string(TOUPPER ${page} name)
      set(text ${CMAKE_BINARY_DIR}/${name}.TXT)
      add_custom_command(OUTPUT ${text}
                         COMMAND ${CMAKE_COMMAND} -DGROFF=${QUILLMERE_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/docs/${page}.1
                                 -DOUT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
                         DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake)
      list(APPEND QUILLMERE_MANUAL_TEXTS ${text})
    endforeach()
    add_custom_target(manual_text ALL DEPENDS ${QUILLMERE_MANUAL_TEXTS})
    install(FILES ${QUILLMERE_MANUAL_TEXTS} DESTINATION .)
  else()
    message(WARNING "groff not found (install groff-base): the ZIP will lack the manual pages")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  # Named for the word size of its programs, as WWIV's own releases are (win-x86).
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(QUILLMERE_WINDOWS_ARCH x86)
  else()
    set(QUILLMERE_WINDOWS_ARCH x64)
  endif()
  set(CPACK_PACKAGE_FILE_NAME quillmere-${PROJECT_VERSION}-windows-${QUILLMERE_WINDOWS_ARCH})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmere authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Network traffic statistics and bulletins for WWIV BBSes")
# The long description, in lines of less than 80 columns as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION "quillmere folds a WWIV BBS's WWIVNet connection logs into monthly and
yearly statistics and writes colour bulletins for the callers: a daily one,
and on request reports on one node, on the local area and on a year.
qmview shows a bulletin in the terminal or as a web page; qmstat exports
the statistics files as CSV, JSON or SVG and checks them for damage.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmere)
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)

# The maintainer field is required by the format; a packager sets their own with -D.
set(QUILLMERE_PACKAGE_CONTACT "Quillmere maintainers <maintainers@quillmere.invalid>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QUILLMERE_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the binaries themselves where dpkg-shlibdeps (dpkg-dev) is at hand;
# otherwise they are the libraries the build links: the C and C++ runtimes and ncurses.
find_program(QUILLMERE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILLMERE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6 | libncurses6, libtinfo6")
endif()

include(CPack)
