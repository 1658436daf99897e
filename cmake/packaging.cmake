# Installing and packaging: `cmake --install build` puts quillmere, qmview, qmstat and the manual page
# in the usual places under CMAKE_INSTALL_PREFIX; `cpack --config build/CPackConfig.cmake` makes a
# Debian package of the same files. Included from the top-level CMakeLists.txt after every target.
include(GNUInstallDirs)

if(TARGET quillmere)
  install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# qmview, qmstat and docs/quillmere.1 are installed by tools/CMakeLists.txt.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmere authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Network traffic statistics and bulletins for WWIV BBSes")
set(CPACK_PACKAGE_DESCRIPTION "quillmere folds a WWIV BBS's WWIVNet connection logs into monthly and \
yearly statistics and writes colour bulletins for the callers. qmview shows a bulletin in the \
terminal or as a web page; qmstat exports the statistics files as CSV or JSON and checks them for \
damage.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmere)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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
